/*
 * Checks the core that classes rest on: start-up, access levels, event names, casts of meta
 * objects, native base classes and tree iterators. Most tests define their classes through
 * NativeClass, which takes them away again at the end of its scope. Counter is instead written
 * directly on the native bases, and its int passes from createInstanceData through the property
 * and the step method to the final check. The iterator tests share a tree whose nodes are known by
 * single letters, so that a walk can be compared with a string.
 */
#include <map>
#include <string>

#include <gmock/gmock.h>

#include <standin/qv/control.hpp>
#include <standin/varn/control.hpp>
#include <tests/support/native_class.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

using test::NativeClass;

TEST(StartUp, TheFirstNameBringsTheBuiltInClassesAndTypes) {
  // Making a name is the only step taken before the checks, so it has to start the library by
  // itself.
  ZELNameID const first("x");

  standin::ArrayPtr const array(omCreateZELOOpaqueMatrix(0, 0));
  EXPECT_STREQ(qvGetSubclass(array.get()), "ZELO");
  ZELNameID const second("y");
  // The second name must not start the library again, which would register the opaque type twice.
  EXPECT_EQ(standin::opaqueTypeCount("ZELO"), 1);
  for (char const* name :
       {"meta.class", "handle", "dynamicprops", "JavaVisible", "event.EventData", "FileWrapper__",
        "double", "function_handle", "gxsetget", "HeterogeneousHandle", "PartialPropNameFilter"}) {
    EXPECT_NE(ZELClass::getClass(name), nullptr) << name;
  }
  for (char const* name : {"any", "MemberAccess", "handle scalar", "meta.class vector"}) {
    EXPECT_STREQ(ZELDataTypePtr(name).getID().c_str(), name);
  }
}

TEST(Access, FollowsTheClientsPlaceInTheHierarchy) {
  NativeClass base("AccessBase");
  NativeClass derived("AccessDerived");
  derived.superclass("AccessBase");
  // A client may name a class that does not exist. It then gets no more than the public one.
  ZELClient const unloaded("NoSuchClass");

  // Lists the levels that the client is granted on AccessBase as digits. Level 0 is open to all
  // four clients, level 1 also needs a subclass, and level 2 the class itself. Levels 3 and 4 are
  // granted to none of them, which gives "012" at best.
  auto const granted = [&](ZELClient const* client) {
    std::string levels;
    for (int level = 0; level <= 4; ++level) {
      if (ZELDoesClientHaveAccess(client, base.name(), static_cast<MemberAccess>(level))) {
        levels += std::to_string(level);
      }
    }
    return levels;
  };
  EXPECT_EQ(granted(base.client()), "012");
  EXPECT_EQ(granted(derived.client()), "01");
  EXPECT_EQ(granted(&unloaded), "0");
  EXPECT_EQ(granted(ZELGetPublicClient()), "0");
}

TEST(Events, OnlyLeavesAndTreesHaveChildEvents) {
  using enum ZELConnectivity;
  for (ZELConnectivity const connectivity : {None, List, Leaf, Tree, Custom}) {
    // Of the five kinds, only two may report an added child, but every one reports the end of an
    // object. PostSet belongs to properties and is refused for objects whatever the kind.
    EXPECT_EQ(ZELInterface::isValidObjectEvent("ObjectChildAdded", connectivity),
              connectivity == Leaf || connectivity == Tree);
    EXPECT_TRUE(ZELInterface::isValidObjectEvent("ObjectBeingDestroyed", connectivity));
    EXPECT_FALSE(ZELInterface::isValidObjectEvent("PostSet", connectivity));
  }
  EXPECT_TRUE(ZELInterface::isValidPropertyEvent("PostSet"));
  EXPECT_FALSE(ZELInterface::isValidPropertyEvent("ObjectBeingDestroyed"));
}

TEST(Events, AnEventWithoutAnInfoOfItsOwnGoesWithItsClass) {
  // The class goes at the end of each call, and the event has to go with it.
  auto const defineAndClear = [] {
    NativeClass source("BasicEventSource");
    source.populate([](ZELClass& cls) {
      cls.addEvent("Ping", MemberAccess::Private, MemberAccess::Public, "event.EventData", "Pings.",
                   nullptr);
    });
    ZELEventInfo const* const info = zeliToEvent(source.cls().getEvent("Ping"));
    EXPECT_EQ(info->getNotifyAccess(), MemberAccess::Private);
    EXPECT_STREQ(info->getDescription(), "Pings.");
  };
  // The first round makes whatever allocations last for the whole run. The count is taken after
  // it, so that a difference in the second round can only come from what the class or its event
  // left behind.
  defineAndClear();
  std::size_t const before = standin::liveBlockCount();
  defineAndClear();
  EXPECT_EQ(standin::liveBlockCount(), before);
}

TEST(Casts, AMetaObjectOfAnotherKindGivesNull) {
  NativeClass owner("CastOwner");
  owner.property("P");
  ZELInterfacePtr const property = owner.cls().getProperty("P");

  EXPECT_STREQ(zeliToProp(property)->getName(), "P");
  EXPECT_EQ(zeliClassOfMember(property), &owner.cls());
  EXPECT_EQ(zeliToMethod(property), nullptr);
  EXPECT_EQ(zeliToClass(property), nullptr);
  // An instance is not a meta object, so it gives null like a property does. A null pointer is
  // accepted as well.
  EXPECT_EQ(zeliToClass(owner.make()), nullptr);
  EXPECT_EQ(zeliToClass(nullptr), nullptr);
  EXPECT_TRUE(ZELDataTypePtr(property).isNULL());
}

/// A class written against the bases that native libraries derive from.
struct CounterCI final : ZELClassInfo {
  struct CountPI final : ZELPropT {
    // The 7 is the default value. A new instance's int starts at 0, so the test can only read 8
    // after one step if the default was stored when the object was made.
    CountPI()
        : ZELPropT("Counter", "Count", ZELDataTypePtr("int32 scalar"), 7, MemberAccess::Public,
                   MemberAccess::Public, kUsualFlags | kInitAllowed, nullptr) {}
    int& count(ZELInterface* object) const {
      // Asks for the data under the class that defines the property, which is the int from
      // createInstanceData.
      return *static_cast<int*>(object->getInstanceData(getDefiningClass()));
    }
    ZELValue getValue(ZELInterface* object) override { return count(object); }
    void setValue(ZELInterface* object, ZELValue value) override {
      count(object) = value.as<int>();
    }
    // The value is a plain int without storage of its own, so there is nothing to release.
    void releaseValue(ZELInterface*, ZELValue) override {}
  };

  struct StepMI final : ZELMethodBase {
    StepMI() : ZELMethodBase("Counter", "step", MemberAccess::Public, nullptr) {
      signature().addInput("Counter");
    }
    void invoke(ZELClient const*, int*, qvArray**, int, qvArray const** prhs) override {
      // An empty array holds no object and gives null here, so the step is left out.
      if (auto* const count = static_cast<int*>(getObject(prhs[0]))) ++*count;
    }
  };

  char const* getName() const override { return "Counter"; }
  void populateClass(ZELClass* cls, ZELClient const*) override {
    cls->addProperty(new CountPI);
    cls->addMethod(new StepMI);
  }
  // The parentheses set the int to 0. destroyInstanceData deletes it as the same type.
  void* createInstanceData(ZELInterface*) override { return new int(); }
  void destroyInstanceData(ZELInterface*, void* data) override { delete static_cast<int*>(data); }
  bool isInstanceDestructible(ZELClient const*, ZELInterface*) override { return true; }
  bool isHandle() const override { return true; }
  bool isLocked() const override { return false; }
};

TEST(NativeBases, PropertiesAndMethodsReachTheInstanceData) {
  ZELClass::addGlobalClass(new CounterCI);
  {
    // The inner block lets the object and the arrays go before the class is removed.
    ZELClass* const cls = ZELClass::getClass("Counter");
    ZELInterfacePtr const counter = cls->createDefaultInstance();
    ZELMethodInfo* const step =
        zeliToMethod(cls->getPublicAccessMethods("step")->getMethods().nextElement());
    standin::ArrayPtr const scalar(omCreateZELOScalar(counter));
    standin::ArrayPtr const empty(omCreateZELOEmpty("Counter"));

    for (qvArray const* argument : {scalar.get(), empty.get()}) {
      int nlhs = 0;
      // The method has no output, so the count is 0 and the output array may be null.
      step->invoke(ZELGetPublicClient(), &nlhs, nullptr, 1, &argument);
    }
    // The default of 7 plus one step for the scalar. The empty array added nothing.
    EXPECT_EQ(test::getProperty(counter, "Count").as<int>(), 8);
  }
  ZELClass::removeGlobalClass("Counter");
  EXPECT_EQ(ZELClass::getClass("Counter"), nullptr);
}

/// R(S(U, V(X)), T, Q(W(Y)))
class TreeWalk : public testing::Test {
 protected:
  TreeWalk() {
    // Nodes can have children only with a connectivity that allows it, so this is set before any
    // are made.
    nodeClass_.info().setConnectivity(ZELConnectivity::Tree);
    for (char const name : std::string("RSUVXTQWY")) nodes_[name] = nodeClass_.make();
    // Each link names the parent and then the child. The order matters, as children keep the order
    // in which they were added: S, T, Q below R.
    for (char const* link : {"RS", "SU", "SV", "VX", "RT", "RQ", "QW", "WY"}) {
      nodes_[link[0]]->addChild(ZELGetPublicClient(), nodes_[link[1]]);
    }
  }

  std::string namesOf(ZELIterator const& iterator) const {
    std::string names;
    for (ZELInterfacePtr const& node : iterator) {
      // Nodes have no names of their own, so each is looked up by identity among those of the
      // fixture.
      for (auto const& [name, candidate] : nodes_) {
        if (candidate == node) names += name;
      }
    }
    return names;
  }

  // Declared before the nodes, so that it is destroyed after them and their class outlives them.
  NativeClass nodeClass_{"WalkedNode"};
  std::map<char, ZELInterfacePtr> nodes_;
};

TEST_F(TreeWalk, EachTypeHasItsOrder) {
  using enum IteratorType;
  using enum IteratorDirection;
  // A walk starts at its node and goes on to later siblings, but not up to the parent's. From U,
  // depth first gives U, V, X and stops before T. Breadth first from T takes T and Q, then W, then
  // Y. DepthOnly follows first children down, or parents up when backward, and BreadthOnly stays
  // among siblings.
  struct {
    char start;
    IteratorType type;
    IteratorDirection direction;
    char const* order;
  } const cases[] = {
      {'R', DepthFirst, Forward, "RSUVXTQWY"},   {'U', DepthFirst, Forward, "UVX"},
      {'R', BreadthFirst, Forward, "RSTQUVWXY"}, {'T', BreadthFirst, Forward, "TQWY"},
      {'R', DepthOnly, Forward, "RSU"},          {'X', DepthOnly, Backward, "XVSR"},
      {'S', BreadthOnly, Forward, "STQ"},        {'Q', BreadthOnly, Backward, "QTS"},
  };
  for (auto const& [start, type, direction, order] : cases) {
    EXPECT_EQ(namesOf(ZELIterator(nodes_[start], type, direction)), order);
  }
  EXPECT_EQ(namesOf(ZELIterator(nullptr, DepthFirst)), "");
}

TEST_F(TreeWalk, ANodeThatHasLeftTheTreeEndsTheWalk) {
  for (IteratorType const type : {IteratorType::DepthFirst, IteratorType::BreadthFirst}) {
    // Puts V back under S for the second round, since the first one has removed it.
    nodes_['S']->addChild(ZELGetPublicClient(), nodes_['V']);
    ZELIterator const walk(nodes_['U'], type);
    // Takes U, so that the walk now stands at V, which is then removed from the tree.
    walk.nextElement();
    nodes_['S']->removeChild(ZELGetPublicClient(), nodes_['V']);
    // V is still given, as the walk had already reached it. What follows V is left open, but the
    // walk must come to an end.
    EXPECT_THAT(namesOf(walk), testing::StartsWith("V"));
    EXPECT_FALSE(walk.hasMoreElements());
  }
}

TEST_F(TreeWalk, CopiesShareTheirPosition) {
  ZELIterator const walk(nodes_['S'], IteratorType::BreadthOnly);
  // Only a temporary copy is moved on, yet the original has passed S and goes on with T.
  ZELIterator(walk).nextElement();
  EXPECT_EQ(namesOf(walk), "TQ");
  // An iterator made from nothing has no element to give and throws rather than returning null.
  EXPECT_THROW(ZELIterator().nextElement(), ENoElements);
}

}  // namespace
}  // namespace zelo
