/*
 * Builds small trees of host objects, changes them through the link methods and checks the order,
 * links, events and errors that result. Twigs bear one-character names, so a list of nodes reads
 * back as a string such as "abk", and one comparison covers both membership and order. A test gets
 * into the middle of an operation by binding a delete method or adding a listener. Such callbacks
 * can append to the shared log, which shows that they ran and in what order. A callback bound to a
 * delete method refers to locals of its test, so it is unbound again before the test ends.
 */
#include <cmath>
#include <functional>
#include <utility>

#include <tests/builtin/handle/handle_fixture.hpp>
#include <zelo/core/class.hpp>

namespace zelo::test {
namespace {

class Trees : public HandleFixture {
 protected:
  Trees() {
    // Twig derives from TreeNode, which is registered while this feature is on, so the switch
    // comes first. Twig declares delete without a body so that a test can bind one.
    host.setFeature("TreeConnect", 1);
    host.writeClass("Twig", "class Twig < TreeNode\nproperty Name\nmethod delete(obj)");
  }

  Value twig(char const* name) { return named("Twig", name); }
  std::string childrenOf(Value const& parent) { return namesOf(host.value("getChildren", parent)); }

  /// Runs `action` when `parent` gets its next child.
  void onNextChild(Value const& parent, std::function<void()> action) {
    // The action is emptied before it runs, so it runs at most once, even if it adds another child
    // to the same parent itself. That is why the lambda is mutable: it changes its own copy.
    host.call("addlistener", parent, "ObjectChildAdded", host.function([action]() mutable {
      if (action) std::exchange(action, nullptr)();
    }));
  }
};

TEST_F(Trees, ChildrenGoWhereTheyAreToldInTheirOrder) {
  Value const p = twig("p"), m = twig("m"), z = twig("z");
  // The order grows step by step: m; then myz; then abmyz; then abklmyz; then abklmnoyz; and "!"
  // goes after z, the last child. A row goes in as a block and keeps its own order, also at the
  // front.
  host.call("addChildren", p, m);
  host.call("addChildren", p, row(twig("y"), z), "last");
  host.call("addChildren", p, row(twig("a"), twig("b")), "first");
  host.call("insertBefore", m, row(twig("k"), twig("l")));
  host.call("insertAfter", m, row(twig("n"), twig("o")));
  host.call("insertAfter", z, twig("!"));
  EXPECT_EQ(childrenOf(p), "abklmnoyz!");

  EXPECT_EQ(namesOf(row(host.value("getParent", m), host.value("getFirstChild", p),
                        host.value("getLastChild", p), host.value("getNext", m),
                        host.value("getPrevious", m))),
            "pa!nl");
  // Nothing found is still a typed array: the missing parent of a root is a 0x0 array of class
  // Twig, and the children of a leaf are a column of no rows.
  EXPECT_THAT(host.value("getParent", p).size(), ElementsAre(0, 0));
  EXPECT_EQ(host.value("getParent", p).className(), "Twig");
  EXPECT_THAT(host.value("getChildren", m).size(), ElementsAre(0, 1));

  host.call("addChildren", m, twig("c"));
  // The root p has no parent to be cut from and is passed over without an error. m takes its child
  // c along, so its subtree stays whole.
  host.call("disconnect", row(m, p, z));
  EXPECT_EQ(childrenOf(p), "abklnoy!");
  EXPECT_EQ(childrenOf(m), "c");
}

TEST_F(Trees, WhatWouldBreakTheForestIsRefusedAndChangesNothing) {
  host.writeClass("Leaf", "class Leaf < Twig");
  // r, a and c form the chain that must survive. s and t have no parent and serve as the
  // acceptable part of a refused call.
  Value const r = twig("r"), a = twig("a"), c = twig("c"), s = twig("s"), t = twig("t");
  Value const gone = twig("gone");
  host.call("addChildren", r, a);
  host.call("addChildren", a, c);
  host.call("delete", gone);

  struct Case {
    char const* method;
    Values arguments;
    std::string id;
    // A case without a text matches whatever message comes, since the empty string is a substring
    // of every string.
    char const* text = "";
  };
  // The nodes are shared by the cases, so a change that a refused call left behind would also
  // spoil later ones. In row(s, c), s could be added but c already has a parent: the whole row
  // must be checked before s is linked. "First" fails because the position word is matched by
  // case. A Leaf is refused below a Twig although it derives from it, as the two have no
  // heterogeneous root.
  for (auto const& [method, arguments, id, text] : std::vector<Case>{
           {"addChildren", {c, r}, "NoCyclicTrees", "Creating cyclic trees is prohibited."},
           {"addChildren", {s, s}, "NoCyclicTrees"},
           {"addChildren", {r, row(s, c)}, "ObjectAlreadyParented"},
           {"addChildren", {r, row(s, s)}, "DuplicateObjects", "CHILDREN"},
           {"insertBefore", {a, row(s, t, s)}, "DuplicateObjects", "SIBLINGS"},
           {"addChildren", {r, s, "First"}, "InvalidArgument"},
           {"insertAfter", {r, s}, "RequireParentedObject"},
           {"addChildren", {r, make("Leaf")}, "InvalidHeterogeneousTree"},
           {"addChildren", {r, row(s, gone)}, "InvalidHandle"},
           {"getChildren", {gone}, "InvalidHandle"},
           {"disconnect", {gone}, "InvalidHandle"}}) {
    // The init captures copy the names of the structured binding, which a C++17 lambda cannot
    // capture directly.
    auto const call = [&, method = method, arguments = arguments] { host.call(method, arguments); };
    EXPECT_THAT(call, Raises("VELKOR:class:" + id, testing::HasSubstr(text))) << method;
    EXPECT_EQ(namesOf(host.value("findobj", r)), "rac") << method << ": " << id;
  }
}

TEST_F(Trees, AListenerThatMovesTheAnchorStopsTheInsertion) {
  Value const p = twig("p"), other = twig("o"), anchor = twig("x"), s = twig("s");
  host.call("addChildren", p, anchor);
  // The listener runs after s went in and before t does. It moves both x and s below o, so that
  // the place before x is no longer a place in p.
  onNextChild(p, [&] {
    host.call("disconnect", row(anchor, s));
    host.call("addChildren", other, row(anchor, s));
  });
  // By now the anchor does have a parent again, but another one than at the start of the call. The
  // insertion stops there instead of following x to its new parent, so t ends up in neither list.
  EXPECT_THAT([&] { host.call("insertBefore", anchor, row(s, twig("t"))); },
              Raises("VELKOR:class:RequireParentedObject"));
  EXPECT_EQ(childrenOf(p), "");
  EXPECT_EQ(childrenOf(other), "xs");
}

TEST_F(Trees, AListenerCannotTrickAnInsertionIntoACycle) {
  Value const p = twig("p"), t = twig("t");
  // When the call starts, t is a root and may go below p. Adding s then sets off the listener,
  // which puts p below t, and linking t would close the circle. A check made once at the start
  // would miss this, so it has to hold at the moment t is linked.
  onNextChild(p, [&] { host.call("addChildren", t, p); });
  EXPECT_THAT([&] { host.call("addChildren", p, row(twig("s"), t)); },
              Raises("VELKOR:class:NoCyclicTrees"));
  EXPECT_EQ(namesOf(host.value("findobj", t)), "tp");
}

TEST_F(Trees, AParentThatIsBeingDeletedTakesNoChildren) {
  Value const p = twig("p"), child = twig("c");
  host.bind("Twig.delete", [&](Value parent) {
    EXPECT_THAT([&] { host.call("addChildren", parent, child); },
                Raises("VELKOR:class:InvalidHandle"));
    // Without this mark the test would pass even if the bound method had not run, and with it the
    // expectation inside.
    log += "ran";
  });
  host.call("delete", p);
  // child is still alive and will run Twig.delete when it ends, and the callback refers to it, so
  // the binding must go first.
  host.bind("Twig.delete", {});
  EXPECT_EQ(log, "ran");
  EXPECT_TRUE(host.value("getParent", child).isEmpty());
}

// A node's end releases its properties, and so can run their delete methods. To what these do with
// the node, it is a deleted one, still linked until its end unlinks it.
TEST_F(Trees, ANodeWhoseDataAreGoingIsDeletedToTheLinkMethods) {
  host.writeClass("Bough", "class Bough < Twig\nproperty Part");
  host.writeClass("GoPart", "class GoPart < handle\nmethod delete(obj)");
  auto const bough = [&](char const* name) { return named("Bough", name); };
  Value const p = bough("p"), other = bough("o");
  // The methods are tried with the dying node in both roles, as the object asked and as the child
  // handed over. The new nodes "n" have no Part, so their own end does not run GoPart.delete
  // again.
  std::pair<char const*, std::function<void(Value const&)>> const actions[] = {
      {"getParent", [&](Value const& b) { host.call("getParent", b); }},
      {"getChildren", [&](Value const& b) { host.call("getChildren", b); }},
      {"insertAfter", [&](Value const& b) { host.call("insertAfter", b, bough("n")); }},
      {"insertBefore", [&](Value const& b) { host.call("insertBefore", b, bough("n")); }},
      {"disconnect", [&](Value const& b) { host.call("disconnect", b); }},
      {"addChildren to it", [&](Value const& b) { host.call("addChildren", b, bough("n")); }},
      {"addChildren of it", [&](Value const& b) { host.call("addChildren", other, b); }},
  };
  for (auto const& [name, action] : actions) {
    SCOPED_TRACE(name);
    Value node = bough("b");
    // The property holds the one handle to this part. The part therefore ends when node's
    // properties are released, which is the moment that the bound method below needs.
    node.set("Part", make("GoPart"));
    host.call("addChildren", p, node);
    host.bind("GoPart.delete", [&, action = action](Value) {
      EXPECT_THAT([&] { action(node); }, Raises("VELKOR:class:InvalidHandle"));
      log += "ran";
    });
    host.call("delete", node);
    // The callback refers to node, which goes at the end of this round.
    host.bind("GoPart.delete", {});
    // Reads the mark and clears it in one step, so that the next round starts with an empty log.
    EXPECT_EQ(std::exchange(log, ""), "ran");
    // The node was linked to p during the callback, and its end must still take it out of there.
    // The last action must not have put it below o either.
    EXPECT_EQ(childrenOf(p), "");
    EXPECT_EQ(childrenOf(other), "");
  }
}

TEST_F(Trees, AnEndAskedForAgainFromWithinGoesOnOnceInItsOwnOrder) {
  // p has the children a and b, and a has g. Something that an end sets off asks for p's end.
  enum class Start { DeleteP, LetGoOfP, DeleteA };
  struct Case {
    Start start;
    char const* asker;
    bool byListener;  ///< Its ObjectBeingDestroyed listener asks, or else its delete method.
    char const* log;
  };
  // findobj would walk this tree as p, a, b, g, and an end runs the delete methods in the reverse
  // of that: g, b, a, p. A second request from within must neither repeat a name nor change this
  // order. In the last case a is already ending when p is asked for, so p's end takes g, b and p,
  // and a comes last.
  for (auto const& [start, asker, byListener, expected] :
       std::vector<Case>{{Start::DeleteP, "p", true, "gbap"},
                         {Start::LetGoOfP, "p", true, "gbap"},
                         {Start::DeleteP, "a", false, "gbap"},
                         // p's end passes over a, whose own end then goes on.
                         {Start::DeleteA, "a", true, "gbpa"}}) {
    std::string const road = std::string(asker) + (byListener ? "'s listener" : "'s delete method");
    log.clear();
    Value p = twig("p");
    Value const a = twig("a"), b = twig("b"), g = twig("g");
    host.call("addChildren", p, row(a, b));
    host.call("addChildren", a, g);
    // The name is logged before the request is made, so the log shows a node as soon as its method
    // starts.
    host.bind("Twig.delete", [&, asker = asker, byListener = byListener](Value obj) {
      log += obj.get("Name").text();
      if (!byListener && log.back() == *asker) host.call("delete", p);
    });
    if (byListener) {
      // p's own listener may outlive the variable p.
      host.call(
          "addlistener", *asker == 'p' ? p : a, "ObjectBeingDestroyed",
          host.function([&](Value source) { host.call("delete", p.hasValue() ? p : source); }));
    }

    if (start == Start::LetGoOfP) {
      // Emptying the variable drops its handle, and p ends by that without a call of delete. The
      // listener then finds no value in p and uses the source it is given.
      p = Value();
    } else {
      host.call("delete", start == Start::DeleteA ? a : p);
    }
    EXPECT_EQ(log, expected) << road;
    // p is not asked, since its variable may be empty by now.
    EXPECT_THAT(host.value("isvalid", row(a, b, g)).numbers(), ElementsAre(0, 0, 0)) << road;
  }
  // The callback refers to the p of the last round, which is gone.
  host.bind("Twig.delete", {});
}

TEST_F(Trees, ChildEventsNameTheParentAndTheChild) {
  Value const p = twig("p"), c = twig("c");
  // One callback serves both events. It puts the event's name before the names of Source and
  // Child, so a swap of the two would read "cp" instead of "pc".
  Value const callback = host.function([&](Value, Value data) {
    log += data.get("EventName").text() + namesOf(row(data.get("Source"), data.get("Child")));
  });
  host.call("addlistener", p, "ObjectChildAdded", callback);
  host.call("addlistener", p, "ObjectChildRemoved", callback);
  host.call("addChildren", p, c);
  host.call("disconnect", c);
  EXPECT_EQ(log, "ObjectChildAddedpcObjectChildRemovedpc");
}

// A node that ends is unlinked after it has left its class: its parent's listener gets a deleted
// handle, which the methods of handle take as they take any other.
TEST_F(Trees, TheChildOfARemovalByItsEndIsADeletedHandle) {
  Value const p = twig("p");
  Value c = twig("c");
  host.call("addChildren", p, c);
  host.call("addlistener", p, "ObjectChildRemoved", host.function([&](Value, Value data) {
    Value const child = data.get("Child");
    log += host.value("class", child).text();
    log += host.value("isvalid", child).isTrue() ? " valid" : " invalid";
    // Deleting a handle that is already deleted must pass quietly, as an error here would keep the
    // last part out of the log.
    host.call("delete", child);
    log += host.value("eq", child, child).isTrue() ? " same" : " other";
  }));
  host.call("delete", c);
  EXPECT_EQ(log, "handle invalid same");
}

// b comes before c although c is a child of a: the walk finishes a generation before it goes down.
TEST_F(Trees, FindobjWalksGenerationByGeneration) {
  Value const r = twig("r"), a = twig("a");
  host.call("addChildren", r, row(a, twig("b")));
  host.call("addChildren", a, twig("c"));

  Value const everything = host.value("findobj", r);
  EXPECT_THAT(everything.size(), ElementsAre(4, 1));
  EXPECT_EQ(namesOf(everything), "rabc");
  // Each start is walked on its own and nothing is dropped as a duplicate: "rabc" from r is
  // followed by "ac" from a.
  EXPECT_EQ(namesOf(host.value("findobj", row(r, a))), "rabcac");
  // The filter takes out a itself but not what lies below it, so c is still found.
  EXPECT_EQ(namesOf(host.value("findobj", r, "-not", "Name", "a")), "rbc");
  // The depth is cut to a whole number, so 1.9 acts as 1. Negative depths and NaN act as 0, and
  // 1e12 must not overflow into a small or negative depth.
  for (auto const& [depth, found] : std::vector<std::pair<double, char const*>>{
           {1, "rab"}, {1.9, "rab"}, {0, "r"}, {-1, "r"}, {std::nan(""), "r"}, {1e12, "rabc"}}) {
    EXPECT_EQ(namesOf(host.value("findobj", r, "-depth", depth)), found) << depth;
  }
}

TEST_F(Trees, ClassesOfOneHeterogeneousRootShareATree) {
  host.writeClass("Part", R"(
    class Part < TreeNode & HeterogeneousHandle
    method obj = getDefaultObject() [Static]
  )");
  host.writeClass("Bolt", "class Bolt < Part");
  host.writeClass("Nut", "class Nut < Part");
  Value const p = make("Bolt");
  host.call("addChildren", p, make("Nut"));
  // An array of children has the narrowest class that fits: Nut while they are all nuts, and the
  // common root Part once a Bolt joins them.
  EXPECT_EQ(host.value("getChildren", p).className(), "Nut");
  host.call("addChildren", p, make("Bolt"));
  EXPECT_EQ(host.value("getChildren", p).className(), "Part");
  EXPECT_EQ(host.value("findobj", p).className(), "Part");
}

TEST_F(Trees, OnlyItsOwnCodeRestructuresAProtectedTree) {
  host.writeClass("Vault", "class Vault < ProtectedTreeNode\nproperty Name");
  Value const p = named("Vault", "p"), c = named("Vault", "c");
  EXPECT_THAT([&] { host.call("ptdAddChildren", p, c); }, Raises("VELKOR:class:MethodRestricted"));
  // The same call as above passes when it is made as code of Vault. Reading the children needs no
  // such right.
  host.runAs("Vault", [&] { host.call("ptdAddChildren", p, c); });
  EXPECT_EQ(childrenOf(p), "c");
}

TEST_F(Trees, TheClassesAreHiddenAbstractHandleClasses) {
  for (char const* name : {"TreeTraversable", "TreeNode", "ProtectedTreeNode"}) {
    ZELClass* const cls = ZELClass::getClass(name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_TRUE(cls->isHidden() && cls->isAbstract()) << name;
    EXPECT_TRUE(cls->isSubclass("handle")) << name;
  }
  EXPECT_TRUE(ZELClass::getClass("TreeNode")->isSubclass("TreeTraversable"));
  EXPECT_TRUE(ZELClass::getClass("ProtectedTreeNode")->isSubclass("TreeTraversable"));
  // Switching on what is already on must do nothing, and so must not warn.
  host.setFeature("TreeConnect", 1);
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());
}

TEST_F(Trees, TheClassesGoWithTheFeatureUnlessTheyAreInUse) {
  Value node = twig("n");
  // Repeated switching is not counted: the feature was switched on twice, yet the first 0 already
  // tries to remove the classes. It fails with a warning because node is alive.
  host.setFeature("TreeConnect", 1);
  host.setFeature("TreeConnect", 0);
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:CannotUnregisterTreeClasses"));
  EXPECT_NE(ZELClass::getClass("ProtectedTreeNode"), nullptr);
  host.call("addChildren", node, twig("c"));
  EXPECT_EQ(namesOf(host.value("findobj", node)), "n");

  node = Value();
  host.setFeature("TreeConnect", 0);
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());
  EXPECT_EQ(ZELClass::getClass("TreeNode"), nullptr);

  // A class of the user's takes the name TreeNode, and an object of it puts it in use. The
  // registration then fails as a whole: TreeTraversable, whose name is free, is not registered
  // either.
  host.writeClass("TreeNode", "class TreeNode < handle");
  make("TreeNode");
  host.setFeature("TreeConnect", 1);
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:CannotRegisterTreeClasses"));
  EXPECT_EQ(ZELClass::getClass("TreeTraversable"), nullptr);
}

}  // namespace
}  // namespace zelo::test
