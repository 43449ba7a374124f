// What user code that runs inside a load may do to the objects being restored, and what a load
// keeps alive meanwhile.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <standin/embedding/saving.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/persist/saved_sets.hpp>

namespace zelo {
namespace {

using namespace standin;
using testing::ElementsAre;
using testing::IsEmpty;

class LoadWalk : public testing::Test {
 protected:
  void TearDown() override { EXPECT_THAT(host.takeWarnings(), IsEmpty()); }

  static Value roundTrip(Value const& value) {
    return decode(fromBytes(toBytes(encode({value}))))[0];
  }

  void expectDeletedHandle(Value const& loaded, char const* className) {
    EXPECT_EQ(loaded.className(), className);
    ASSERT_NE(omGetArrayElement(loaded.array(), 0), nullptr);
    EXPECT_FALSE(host.value("isvalid", loaded).isTrue());
  }

  /// How a link of a chain holds the next one in its Next, and how the next is read back.
  struct Holding {
    char const* name;
    std::function<Value(Value const&)> hold;
    std::function<Value(Value const&)> next;
  };
  static std::vector<Holding> holdings() {
    return {
        {"directly", [](Value const& next) { return next; },
         [](Value const& held) { return held; }},
        {"in a cell", [](Value const& next) { return Value::cell({next}); },
         [](Value const& held) { return held.cells()[0]; }},
        {"in a struct",
         [](Value const& next) {
           return Value::structure({{"f", next}});
         },
         [](Value const& held) { return held.get("f"); }},
    };
  }

  /// A value class of links: Next, the properties in `more`, and Watch with a set method.
  void writeLinkClass(char const* className, char const* more = "") {
    host.writeClass(className, std::string("class ") + className + "\nproperty Next\n" + more +
                                   "property Watch = 0\nmethod obj = set.Watch(obj, value)");
  }

  /// A chain of `length` objects of `className`, whose Watch counts up from the last link to the
  /// first, and whose set method of Watch samples the most objects alive into `most`.
  Value chainOf(char const* className, int length, Holding const& holding) {
    host.bind(std::string(className) + ".set.Watch", [this](Value& obj, Value value) {
      most = std::max(most, host.queryFeature("zelocount").scalar());
      obj.set("Watch", value);
    });
    Value head = Value::empty();
    for (int i = 0; i < length; ++i) {
      Value link = host.call(className);
      link.set("Next", i == 0 ? Value::empty() : holding.hold(head));
      link.set("Watch", i);
      head = link;
    }
    return head;
  }

  /// That the loaded chain from `link` on has `length` links, whose Watch counts down to 0.
  static void expectCountingDown(Value link, Holding const& holding, int length) {
    std::vector<double> watches;
    for (; !link.isEmpty();
         link = link.get("Next").isEmpty() ? Value::empty() : holding.next(link.get("Next"))) {
      watches.push_back(link.get("Watch").scalar());
    }
    ASSERT_EQ(watches.size(), std::size_t(length));
    for (int place = 0; place < length; ++place) EXPECT_EQ(watches[place], length - 1 - place);
  }

  Host host;
  double most = 0;
};

// User code at each step of a load deletes the outer object, which is still being restored: its
// frame waits below the inner object's, or runs a step of its own. Once that code has run, the
// outer object takes nothing more of the set, and loads as a deleted handle.
TEST_F(LoadWalk, AnObjectThatUserCodeOfItsLoadDeletesTakesNoMoreOfTheSet) {
  host.writeClass("LdOuter", R"(class LdOuter [ConstructOnLoad] < dynamicprops
    property First
    method set.First(obj, value)
    property Second = 0
    method set.Second(obj, value)
    method o = LdOuter()
    method o = loadobj(s) [Static])");
  host.writeClass("LdInner", R"(class LdInner < handle
    property Victim
    method set.Victim(obj, value)
    property Again
    method o = loadobj(s) [Static])");
  std::string road;
  int seconds = 0;
  auto const deleteOn = [&](char const* here, Value const& outer) {
    if (road == here) host.call("delete", outer);
  };
  host.bind("LdOuter.LdOuter", [&](Value obj) { deleteOn("constructor", obj); });
  host.bind("LdOuter.set.First", [&](Value obj, Value value) {
    obj.set("First", value);
    deleteOn("own set method", obj);
  });
  host.bind("LdOuter.set.Second", [&](Value obj, Value value) {
    seconds += value == 7;  // Not the saved default.
    obj.set("Second", value);
  });
  host.bind("LdOuter.loadobj", [&](Value s) { return deleteOn("own load hook", s), s; });
  host.bind("LdInner.set.Victim", [&](Value obj, Value value) {
    obj.set("Victim", value);
    deleteOn("set method of the inner object", value);
  });
  host.bind("LdInner.loadobj",
            [&](Value s) { return deleteOn("load hook of the inner object", s.get("Victim")), s; });

  Value outer = host.call("LdOuter");
  Value inner = host.call("LdInner");
  host.value("addprop", outer, "Extra");
  outer.set("Extra", 3);
  outer.set("First", inner);
  outer.set("Second", 7);
  inner.set("Victim", outer);
  inner.set("Again", outer);
  SavedValues const set = fromBytes(toBytes(encode({outer})));

  for (char const* const where :
       {"constructor", "set method of the inner object", "load hook of the inner object",
        "own set method", "own load hook"}) {
    SCOPED_TRACE(where);
    road = where;
    seconds = 0;
    Values const loaded = decode(set);
    ASSERT_EQ(loaded.size(), 1u);
    expectDeletedHandle(loaded[0], "LdOuter");
    // Its own load hook runs once every saved value is in.
    EXPECT_EQ(seconds, road == "own load hook" ? 1 : 0);
  }
}

// A value object has no identity: the first request gets the loaded object itself, and nothing
// keeps a copy of the tail behind any link.
TEST_F(LoadWalk, AChainOfValueObjectsIsLoadedWithoutCopiesOfItsTail) {
  writeLinkClass("Vlink");
  constexpr int kLength = 200;
  for (Holding const& holding : holdings()) {
    SCOPED_TRACE(holding.name);
    SavedValues const set = fromBytes(toBytes(encode({chainOf("Vlink", kLength, holding)})));
    double const before = host.queryFeature("zelocount").scalar();
    most = 0;
    Value const link = decode(set)[0];
    EXPECT_LT(most - before, 4 * kLength);
    expectCountingDown(link, holding, kLength);
  }
}

// The property that a link's value is stored in takes the next link as the load made it: no link
// is copied, so each saved link is the one object alive for it, at every moment of the load. A
// value object that the load holds elsewhere is copied as ever: one that the set holds twice.
TEST_F(LoadWalk, AValueObjectThatTheSetRefersToOnceIsStoredAsItIsLoaded) {
  writeLinkClass("Vstore", "property Also\n");
  constexpr int kLength = 100;
  for (Holding const& holding : holdings()) {
    SCOPED_TRACE(holding.name);
    Value head = chainOf("Vstore", kLength, holding);
    Value const shared = host.call("Vstore");
    head.set("Also", Value::cell({shared, shared}));
    SavedValues const set = fromBytes(toBytes(encode({head})));

    double const before = host.queryFeature("zelocount").scalar();
    most = 0;
    Value const link = decode(set)[0];
    // The links, and the object held twice with the copy that it is loaded as the second time:
    // while the property takes a copy of both, the load still holds the first until it ends.
    EXPECT_LE(most - before, kLength + 3);
    EXPECT_EQ(host.queryFeature("zelocount").scalar() - before, kLength + 2);
    expectCountingDown(link, holding, kLength);
  }
}

// The record of a value object that one object refers to keeps it until that object is complete:
// its load hook may ask for it again, in the struct of its saved values, and gets a copy.
TEST_F(LoadWalk, AValueObjectReferredToOnceIsAtHandForTheLoadHookOfItsReferrer) {
  host.writeClass("VlItem", "class VlItem\nproperty X = 0");
  char const* const holder = R"(class VlHolder < handle
    property Item
    method o = loadobj(s) [Static])";
  host.writeClass("VlHolder", std::string(holder) + "\nproperty Gone = 0");
  Value item = host.call("VlItem");
  item.set("X", 5);
  Value outer = host.call("VlHolder");
  outer.set("Item", item);
  outer.set("Gone", 1);
  SavedValues const set = fromBytes(toBytes(encode({outer})));
  outer = Value();

  host.writeClass("VlHolder", holder);  // Gone is gone: the hook gets a struct.
  std::vector<double> seen;
  host.bind("VlHolder.loadobj", [&](Value s) {
    seen.push_back(s.get("Item").get("X").scalar());
    return host.call("VlHolder");
  });
  decode(set);
  EXPECT_THAT(seen, ElementsAre(5));
}

// A use of classes lasts for one call into the set, however long native code keeps the set open.
TEST_F(LoadWalk, ASetThatNativeCodeKeepsOpenLeavesLaterUsesOfClassesTheirOwn) {
  host.writeClass("KsNode", "class KsNode < handle\nproperty Tag = 0");
  char const* const maker = "class KsKeptMaker < handle\nmethod o = make() [Static]";
  host.writeClass("KsKeptMaker", maker);
  host.bind("KsKeptMaker.make", [] { return Value(1); });
  Value const wrapper =
      Value::adopt(omGetZELOFileWrapper(encode({host.call("KsNode")}).savedSet.array()));
  omGetZELOInterface(wrapper.array(), 1);

  Value const kept = host.call("KsKeptMaker");
  host.writeClass("KsKeptMaker", std::string(maker) + "\nproperty Added");
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(host.evaluate("KsKeptMaker.make"), 1);
    EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:cannotUpdateClass"));
  }
}

}  // namespace
}  // namespace zelo
