/*
 * Exercises the parent, child and sibling links between objects: how children are inserted, moved
 * and removed, which links are refused, and what is deleted in which order. The delete methods
 * write the names of their objects to the log of the Nodes that made them, so comparing that log
 * checks both the set and the order of deletions. References matter throughout: a pointer that a
 * test keeps or releases decides whether an object outlives its place in a tree. Classes
 * registered globally for one test are removed at its end, after their instances have been let go
 * of.
 */
#include <utility>

#include <tests/objects/nodes.hpp>
#include <zelo/core/exception.hpp>

namespace zelo::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// The names of the children, which must read the same from either end.
std::string childrenOf(Nodes const& nodes, ZELInterface* parent) {
  std::string forward;
  std::string backward;
  for (ZELInterfacePtr node = parent->getFirstChild(); node; node = node->getNextSibling()) {
    EXPECT_EQ(node->getEffectiveParent(false), parent);
    forward += nodes.nameOf(node);
  }
  for (ZELInterfacePtr node = parent->getLastChild(); node; node = node->getPrevSibling()) {
    // Walking from the last child, each name goes in front, so c, b, a also reads "abc" and the
    // two strings can be compared directly.
    backward.insert(0, nodes.nameOf(node));
  }
  EXPECT_EQ(forward, backward);
  return forward;
}

// A null anchor means first for insertChildAfter and last for insertChildBefore, so from "abc" c
// gives "cab" and a gives "bca". A child that is its own anchor goes last with insertChildAfter
// ("bca" for a) but keeps its place with insertChildBefore ("abc" for b).
TEST(Trees, ChildrenMoveWithinTheirParent) {
  Nodes nodes("TreeMoves");
  using Insert =
      void (ZELInterface::*)(ZELClient const*, ZELInterfacePtr const&, ZELInterfacePtr const&);
  constexpr Insert kAfter = &ZELInterface::insertChildAfter;
  constexpr Insert kBefore = &ZELInterface::insertChildBefore;
  struct Case {
    char child;
    Insert insert;
    char anchor;  // '-' for null
    char const* expected;
  };
  for (Case const& move : {Case{'c', kAfter, '-', "cab"}, Case{'a', kAfter, 'b', "bac"},
                           Case{'a', kAfter, 'a', "bca"}, Case{'c', kAfter, 'c', "abc"},
                           Case{'a', kBefore, '-', "bca"}, Case{'c', kBefore, '-', "abc"},
                           Case{'c', kBefore, 'a', "cab"}, Case{'a', kBefore, 'b', "abc"},
                           Case{'b', kBefore, 'c', "abc"}, Case{'b', kBefore, 'b', "abc"}}) {
    ZELInterfacePtr const parent = nodes.make();
    // Looking up '-' adds an entry with a null pointer, which serves as the null anchor. Adding to
    // a map leaves references to its other entries valid, so both arguments can be looked up in
    // one call.
    std::map<char, ZELInterfacePtr> children;
    for (char const name : {'a', 'b', 'c'}) children[name] = nodes.makeChild(parent, {name});
    // Created once the three children are in place, so that only the move itself can reach it, and
    // declared last, so that it is destroyed before the objects are.
    NativeListener listener([](ZELEventData&) { ADD_FAILURE() << "A move fires no event."; });
    listener.hear(parent, "ObjectChildAdded").hear(parent, "ObjectChildRemoved");

    (parent.get()->*move.insert)(anybody(), children[move.child], children[move.anchor]);
    EXPECT_EQ(childrenOf(nodes, parent), move.expected) << move.child << " at " << move.anchor;
  }
}

TEST(Trees, AMoveBetweenParentsTellsBoth) {
  Nodes nodes("TreeEvents");
  ZELInterfacePtr const from = nodes.make("from");
  ZELInterfacePtr const to = nodes.make("to");
  ZELInterfacePtr const child = nodes.makeChild(from, "c");
  Log events;
  NativeListener listener([&](ZELEventData& data) {
    EXPECT_EQ(dynamic_cast<ZELChildEventData&>(data).getChild(), child);
    // Holds for both events: the removal is announced while the child still has its old parent,
    // the addition once it has the new one.
    EXPECT_EQ(child->getParent(), data.getSource());
    events.push_back(nodes.nameOf(data.getSource()) + " " + data.getEventName().c_str());
  });
  listener.hear(from, "ObjectChildRemoved").hear(to, "ObjectChildAdded");

  to->addChild(anybody(), child);
  EXPECT_THAT(events, ElementsAre("from ObjectChildRemoved", "to ObjectChildAdded"));
  EXPECT_EQ(childrenOf(nodes, from), "");
  EXPECT_EQ(childrenOf(nodes, to), "c");
}

// Event names and delete methods share one log, which fixes their order relative to each other.
// The two InstanceDestroyed entries are for N and its child C, and both come before either delete
// method runs; the parent hears of the removal last.
TEST(Trees, DeletingANodeFollowsAFixedOrder) {
  Nodes nodes("TreeOrder");
  ZELInterfacePtr const p = nodes.make("P");
  ZELInterfacePtr const n = nodes.makeChild(p, "N");
  nodes.makeChild(n, "C");
  // Fetched while the object is alive, so that the read after its deletion fails on the handle and
  // not on finding the property.
  ZELInterfacePtr const property = n->getProperty("P");
  NativeListener listener(
      [&](ZELEventData& data) { nodes.log.push_back(data.getEventName().c_str()); });
  listener.hear(n, "ObjectBeingDestroyed").hear(p, "ObjectChildRemoved");
  listener.hear(ZELClass::getClassInterface(nodes.definition.name()), "InstanceDestroyed");

  n->destroy(anybody());
  EXPECT_THAT(nodes.log, ElementsAre("ObjectBeingDestroyed", "InstanceDestroyed",
                                     "InstanceDestroyed", "C", "N", "ObjectChildRemoved"));
  EXPECT_EQ(childrenOf(nodes, p), "");
  EXPECT_THAT([&] { return n->getPropertyValue(anybody(), property); },
              Raises("VELKOR:class:InvalidHandle"));
}

// Deletion goes in rounds, each taking the nodes that have no children left. X, V and W are leaves
// at first; then U and T have become leaves, then S, then R.
TEST(Trees, ARootTakesItsDescendantsWithItLeavesFirst) {
  Nodes nodes("TreeRounds");
  ZELInterfacePtr root = nodes.make("R");
  // This reference keeps the memory of S but not its life: when the root goes, S is destroyed with
  // the rest.
  ZELInterfacePtr const held = nodes.makeChild(root, "S");
  nodes.makeChild(nodes.makeChild(held, "U"), "X");
  nodes.makeChild(held, "V");
  nodes.makeChild(nodes.makeChild(root, "T"), "W");
  EXPECT_THAT(nodes.log, IsEmpty());

  root.release();
  EXPECT_THAT(nodes.log, ElementsAre("X", "V", "W", "U", "T", "S", "R"));
  EXPECT_TRUE(held->isDestroyed());
}

TEST(Trees, ASubtreeThatADeleteMethodMovesAwayIsSpared) {
  Nodes nodes("TreeSpared");
  ZELInterfacePtr const refuge = nodes.make("refuge");
  ZELInterfacePtr const root = nodes.make("root");
  nodes.makeChild(root, "first");
  ZELInterfacePtr const branch = nodes.makeChild(root, "branch");
  nodes.makeChild(branch, "leaf");
  // Runs from the delete method of "first", before the deletion has reached the branch, which
  // therefore leaves the doomed tree together with its leaf.
  nodes.onDelete = [&](ZELInterface&) { refuge->addChild(anybody(), branch); };

  root->destroy(anybody());
  // The callback captures local pointers by reference, and the remaining objects are deleted while
  // those locals go out of scope, so it must be detached first.
  nodes.onDelete = nullptr;
  EXPECT_THAT(nodes.log, ElementsAre("first", "root"));
  EXPECT_EQ(childrenOf(nodes, branch), "leaf");
}

TEST(Trees, AChildThatRefusesItsDeletionLivesOnOutsideTheTree) {
  struct Stubborn final : BareClassInfo {
    using BareClassInfo::BareClassInfo;
    bool isInstanceDestructible(ZELClient const*, ZELInterface*) override { return false; }
    ZELConnectivity getConnectivity() const override { return ZELConnectivity::Leaf; }
  };
  ZELClass::addGlobalClass(new Stubborn("TreeStubborn"));
  Nodes nodes("TreeOfStubborn");
  ZELInterfacePtr child = ZELClass::getClass("TreeStubborn")->createDefaultInstance();
  // The parent is a temporary whose last reference ends with this statement, so its deletion
  // already tries to take the child along.
  nodes.make()->addChild(anybody(), child);
  EXPECT_TRUE(child->isValid());
  EXPECT_TRUE(child->getParent().isNULL());

  int const before = liveObjects();
  child.release();
  // Refusing deletion does not keep the object allocated: without a parent, it is freed with its
  // last reference.
  EXPECT_EQ(liveObjects(), before - 1);
  ZELClass::removeGlobalClass("TreeStubborn");
}

// Built upwards from the deepest node, so that root is the only outside reference at the end: one
// node before the loop and 19,999 in it. A deletion that used stack space for each level could
// overflow at this depth.
TEST(Trees, ADeepTreeIsDeleted) {
  Nodes nodes("TreeDeep");
  ZELInterfacePtr root = nodes.make();
  for (int depth = 1; depth < 20'000; ++depth) {
    ZELInterfacePtr const parent = nodes.make();
    parent->addChild(anybody(), root);
    root = parent;
  }
  root.release();
  EXPECT_EQ(nodes.log.size(), 20'000u);
}

TEST(Trees, LinksThatWouldBreakATreeAreRefused) {
  Nodes trees("TreeRefusing");
  Nodes leaves("TreeLeaf", ZELConnectivity::Leaf);
  Nodes plain("TreePlain", ZELConnectivity::None);
  ZELInterfacePtr const root = trees.make();
  ZELInterfacePtr const child = trees.makeChild(root, "c");
  ZELInterfacePtr const leaf = leaves.makeChild(child);
  ZELInterfacePtr const stranger = trees.make();

  // In turn: an ancestor as child, a node as its own child, a child whose class has no
  // connectivity, and an anchor that is a grandchild of the root instead of a child. Removing that
  // grandchild from the root fails as well, but with ENotChild.
  EXPECT_THROW(child->addChild(anybody(), root), EConnectionRefusedByParent);
  EXPECT_THROW(stranger->addChild(anybody(), stranger), EConnectionRefusedByParent);
  EXPECT_THROW(root->addChild(anybody(), plain.make()), EConnectionRefusedByParent);
  EXPECT_THROW(root->insertChildAfter(anybody(), stranger, leaf), EConnectionRefusedByParent);
  EXPECT_THROW(root->removeChild(anybody(), leaf), ENotChild);
  for (ZELInterfacePtr const& childless : {leaf, plain.make()}) {
    EXPECT_THROW(childless->addChild(anybody(), stranger), EConnectionRefusedByParent);
    EXPECT_THROW(childless->removeChild(anybody(), stranger), ENotChild);
  }
  // The refused calls must also have left the existing links untouched.
  EXPECT_EQ(childrenOf(trees, root), "c");
}

TEST(Trees, ConnectAccessRefusesAnInsertionAloudAndARemovalSilently) {
  Nodes nodes("TreePrivate");
  nodes.definition.info().setConnectAccess(MemberAccess::Private);
  ZELInterfacePtr const parent = nodes.make();
  ZELInterfacePtr const child = nodes.make("c");

  EXPECT_THROW(parent->addChild(anybody(), child), EConnectionRefusedByParent);
  parent->addChild(nodes.definition.client(), child);
  // Without access this returns normally and changes nothing, so only the list of children shows
  // that the removal was refused.
  parent->removeChild(anybody(), child);
  EXPECT_EQ(childrenOf(nodes, parent), "c");
  parent->removeChild(nodes.definition.client(), child);
  EXPECT_EQ(childrenOf(nodes, parent), "");
}

// A list node has room for one child, so each makeChild pushes out the one before. "former"
// survives that through its own pointer, while "unheld" has no other reference and is deleted as
// soon as "last" arrives.
TEST(Trees, AListNodeLetsGoOfItsFormerChild) {
  Nodes nodes("TreeList", ZELConnectivity::List);
  ZELInterfacePtr parent = nodes.make("parent");
  ZELInterfacePtr const former = nodes.makeChild(parent, "former");
  nodes.makeChild(parent, "unheld");
  nodes.makeChild(parent, "last");
  EXPECT_THAT(nodes.log, ElementsAre("unheld"));
  // Positioned insertion is refused for a list even with a null anchor.
  EXPECT_THROW(parent->insertChildAfter(anybody(), former, nullptr), EConnectionRefusedByParent);

  parent.release();
  EXPECT_THAT(nodes.log, ElementsAre("unheld", "last", "parent"));
  EXPECT_TRUE(former->getParent().isNULL());
}

TEST(Trees, AChildGoesWithItsLastReferenceOnlyOnceItHasLeftEveryParent) {
  struct Case {
    char const* className;
    ZELConnectivity connectivity;
  };
  for (Case const& kind :
       {Case{"TreeLeftList", ZELConnectivity::List}, Case{"TreeLeftTree", ZELConnectivity::Tree}}) {
    SCOPED_TRACE(kind.className);
    Nodes nodes(kind.className, kind.connectivity);
    ZELInterfacePtr parent = nodes.make("parent");
    ZELInterfacePtr const other = nodes.make("other");

    // Referenced while it has a parent, then taken out: the reference alone decides.
    ZELInterfacePtr removed = nodes.makeChild(parent, "removed");
    ZELInterfacePtr copy = removed;
    parent->removeChild(anybody(), removed);
    removed.release();
    EXPECT_THAT(nodes.log, IsEmpty());
    copy.release();
    // Empties the log as well, so that the check after the move sees only what the move and the
    // release cause.
    EXPECT_THAT(std::exchange(nodes.log, {}), ElementsAre("removed"));

    // Moved to another parent, it lives on there.
    ZELInterfacePtr moved = nodes.makeChild(parent, "moved");
    other->addChild(anybody(), moved);
    moved.release();
    EXPECT_THAT(nodes.log, IsEmpty());
    EXPECT_EQ(nodes.nameOf(other->getFirstChild()), "moved");
  }
}

/// A class that keeps the children of all its objects in one table.
class ConnectedClass final : public BareClassInfo, ZELCustomConnector {
 public:
  ConnectedClass() : BareClassInfo("TreeConnected") {}

  ZELConnectivity getConnectivity() const override { return ZELConnectivity::Custom; }
  // The object is its own connector. The cast is needed because this method is const while the
  // connector's methods change the tables; the base is private, so the conversion to it works only
  // inside the class.
  ZELCustomConnector* getCustomConnector() const override {
    return const_cast<ConnectedClass*>(this);
  }

 private:
  ZELInterface* getParent(ZELInterface* node) override { return parents_[node]; }
  ZELInterface* getFirstChild(ZELInterface* node) override { return childAt(node, 0); }
  ZELInterface* getLastChild(ZELInterface* node) override {
    // For a childless node the unsigned size wraps from 0 to the largest value, which childAt
    // answers with null. getPrevSibling relies on the same wrap for the first child.
    return childAt(node, children_[node].size() - 1);
  }
  ZELInterface* getPrevSibling(ZELInterface* node) override {
    return childAt(parents_[node], indexOf(node) - 1);
  }
  ZELInterface* getNextSibling(ZELInterface* node) override {
    return childAt(parents_[node], indexOf(node) + 1);
  }
  void insertChildAfter(ZELInterface* parent, ZELInterface* child, ZELInterface* after) override {
    // Has to come before the position is computed: moving b behind a in {a, b} first leaves {a},
    // then inserts at index 1. The anchor must be another child of the same parent, because
    // indexOf searches the row of the anchor's own parent.
    disconnectChild(child);
    auto& row = children_[parent];
    row.insert(row.begin() + (after ? indexOf(after) + 1 : 0), child);
    setChildUp(child, parent);
  }
  void disconnectChild(ZELInterface* child) override {
    // The row is found through the child's current parent, so the erasure must precede the reset
    // of that parent.
    std::erase(children_[parents_[child]], child);
    setChildUp(child, nullptr);
  }
  // Nothing to store: siblings follow from the positions in the parent's row.
  void setPrevSibling(ZELInterface*, ZELInterface*) override {}
  void setNextSibling(ZELInterface*, ZELInterface*) override {}
  void setParent(ZELInterface* node, ZELInterface* parent) override { parents_[node] = parent; }

  ZELInterface* childAt(ZELInterface* parent, std::size_t index) {
    return index < children_[parent].size() ? children_[parent][index] : nullptr;
  }
  std::size_t indexOf(ZELInterface* child) {
    auto const& row = children_[parents_[child]];
    // A child that is not in the row yields the row's size.
    return std::find(row.begin(), row.end(), child) - row.begin();
  }

  // The two tables mirror each other and must change together. They hold plain pointers, which by
  // themselves keep no object alive.
  std::map<ZELInterface*, ZELInterface*> parents_;
  std::map<ZELInterface*, std::vector<ZELInterface*>> children_;
};

TEST(Trees, TheLinksOfAnObjectFollowItsClass) {
  // A leaf has no child links of its own, but with more than one word of data it gets a tree's.
  NativeClass base("LayoutBase"), leaf("LayoutLeaf"), wideLeaf("LayoutWideLeaf"),
      tree("LayoutTree");
  NativeClass unknown("LayoutUnknown"), value("LayoutValue");
  leaf.info().setConnectivity(ZELConnectivity::Leaf);
  wideLeaf.info().setConnectivity(ZELConnectivity::Leaf);
  // The superclass is all that sets this class apart from the other leaf, and it is why adding a
  // child succeeds here and fails there.
  wideLeaf.superclass("LayoutBase");
  tree.info().setConnectivity(ZELConnectivity::Tree);
  unknown.info().setConnectivity(ZELConnectivity{5});
  value.info().setHandle(false);

  ZELInterfacePtr const child = tree.make();
  EXPECT_THROW(leaf.make()->addChild(anybody(), child), EConnectionRefusedByParent);
  ZELInterfacePtr const parent = wideLeaf.make();
  parent->addChild(anybody(), child);
  EXPECT_EQ(child->getParent(), parent);

  // A connectivity that is not supported yields a null instance instead of an exception.
  EXPECT_TRUE(unknown.cls().createInstance().isNULL());

  EXPECT_FALSE(value.make()->isHandle());
  EXPECT_TRUE(tree.make()->isHandle());
}

TEST(Trees, ACustomConnectorKeepsTheLinksOfItsClass) {
  ZELClass::addGlobalClass(new ConnectedClass);
  ZELClass* const cls = ZELClass::getClass("TreeConnected");
  ZELInterfacePtr root = cls->createDefaultInstance();
  // Counts the root but not a and b, hence one more than this while the root and a remain, and one
  // less once both are gone.
  int const before = liveObjects();
  ZELInterfacePtr a = cls->createDefaultInstance();
  ZELInterfacePtr b = cls->createDefaultInstance();

  root->addChild(anybody(), b);
  root->insertChildBefore(anybody(), a, b);
  // Repeated on purpose: a second entry for a in the row would make a its own next sibling, and
  // the check for b below would fail.
  root->insertChildBefore(anybody(), a, b);
  EXPECT_EQ(root->getChild(), a);
  EXPECT_EQ(a->getNextSibling(), b);
  // From here only its place under the root keeps a alive, as the next line confirms through b.
  a.release();
  EXPECT_TRUE(b->getPrevSibling()->isValid());
  root->removeChild(anybody(), b);
  b.release();
  EXPECT_EQ(liveObjects(), before + 1);
  root.release();
  EXPECT_EQ(liveObjects(), before - 1);
  ZELClass::removeGlobalClass("TreeConnected");
}

}  // namespace
}  // namespace zelo::test
