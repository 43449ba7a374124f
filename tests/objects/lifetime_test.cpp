#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <standin/embedding/host.hpp>
#include <standin/varn/control.hpp>
#include <tests/objects/nodes.hpp>
#include <tests/support/raises.hpp>
#include <zelo/host/drosk.hpp>
#include <zelo/objects/cycle_info.hpp>
#include <zelo/objects/ref_manager.hpp>

namespace zelo::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

RefManager& managerOf(ZELInterface* object) { return dynamic_cast<RefManager&>(*object); }

TEST(Lifetime, TwoObjectsThatHoldEachOtherGoWithTheLastArray) {
  Nodes nodes("LifePair");
  nodes.make("warm-up");
  nodes.log.clear();
  int const before = liveObjects();

  standin::ArrayPtr a(omCreateZELOScalar(nodes.make("a")));
  standin::ArrayPtr b(omCreateZELOScalar(nodes.make("b")));
  setProperty(omGetArrayElement(a.get(), 0), "P", b.get());
  setProperty(omGetArrayElement(b.get(), 0), "P", a.get());
  a.reset();
  EXPECT_THAT(nodes.log, IsEmpty());
  EXPECT_EQ(liveObjects(), before + 2);
  b.reset();
  EXPECT_THAT(nodes.log, ElementsAre("b", "a"));
  EXPECT_EQ(liveObjects(), before);
}

TEST(Lifetime, ADeletedObjectStaysAllocatedUntilItsLastReference) {
  Nodes nodes("LifeDeleted");
  ZELInterfacePtr object = nodes.make("x");
  int const before = liveObjects();
  object->destroy(anybody());
  object->destroy(anybody());

  EXPECT_THAT(nodes.log, ElementsAre("x"));
  EXPECT_TRUE(object->isDestroyed());
  EXPECT_FALSE(object->isValid());
  EXPECT_EQ(object->getClass(), nullptr);
  EXPECT_TRUE(object->createCopy().isNULL());
  EXPECT_EQ(liveObjects(), before);
  object.release();
  EXPECT_EQ(liveObjects(), before - 1);
}

TEST(Lifetime, AnObjectThatWasNeverConstructedSkipsItsDeleteMethod) {
  Nodes nodes("LifeUnborn");
  int events = 0;
  NativeListener listener([&](ZELEventData&) { ++events; });
  ZELInterfacePtr object = nodes.definition.cls().createInstance();
  nodes.definition.cls().addInstance(object);
  listener.hear(object, "ObjectBeingDestroyed");
  object.release();
  EXPECT_EQ(events, 1);
  EXPECT_THAT(nodes.log, IsEmpty());
}

TEST(Lifetime, AHeldAncestorInheritsTheQuestionOfItsDescendant) {
  Nodes nodes("LifeAncestor");
  ZELInterfacePtr child = nodes.make("child");
  ZELInterfacePtr parent = nodes.make("parent");
  refer(child, "P", parent);
  parent->addChild(anybody(), child);
  parent.release();
  parent = referent(child, "P");
  child.release();
  EXPECT_THAT(nodes.log, IsEmpty());
  parent.release();
  EXPECT_THAT(nodes.log, ElementsAre("child", "parent"));
}

// Past the bound on nesting, the release of a link waits in a queue that holds it meanwhile. A ring
// beside the chain that the queue holds must not be taken as held once the queue lets go.
TEST(Lifetime, ARingThatAQueuedReleaseHeldIsFreedWithTheChain) {
  using standin::Value;
  standin::Host host;
  host.writeClass("Link",
                  "class Link < gxsetget\nproperty Next\nproperty Side\nproperty Name\n"
                  "method delete(obj)");
  std::multiset<std::string> deleted;
  host.bind("Link.delete", [&](Value obj) { deleted.insert(obj.get("Name").text()); });
  auto const link = [&](std::string const& name) {
    Value object = host.value("Link");
    object.set("Name", name);
    return object;
  };
  link("warm-up");

  for (int const length : {102, 110}) {
    for (bool const sideFirst : {false, true}) {
      deleted.clear();
      double const before = host.queryFeature("zelocount").scalar();
      Value h = link("h");
      std::vector<Value> c{h};
      for (int i = 1; i <= length; ++i) {
        c.push_back(link("c" + std::to_string(i)));
        c[i - 1].set("Next", c[i]);
      }
      Value s = link("s");
      c[100].set("Side", s);
      s.set("Next", c[102]);
      c[102].set("Side", s);
      if (sideFirst) s = Value();
      c.clear();
      s = Value();
      ASSERT_TRUE(deleted.empty());

      h.set("Next", Value::empty());
      std::multiset<std::string> expected{"s"};
      for (int i = 1; i <= length; ++i) expected.insert("c" + std::to_string(i));
      EXPECT_EQ(deleted, expected) << length << " links";
      EXPECT_EQ(host.queryFeature("zelocount").scalar(), before + 1) << length << " links";
    }
  }
}

// A delete method that makes and drops an object of its own class recurses through the host, whose
// bound on nested calls stops it. Past the bound on nested releases the end waits for the
// outermost release, and it must still count as called where it was caused: the chain stops at
// the depth where a function that does the same and then calls itself stops. (The delete method
// stops by itself past a few thousand runs, so that the test ends either way.)
TEST(Lifetime, ADeleteMethodThatEndsItsOwnKindStopsAtTheHostsBoundOnCalls) {
  using standin::Value;
  standin::Host host;
  host.writeClass("Echo", "class Echo < handle\nmethod delete(obj)");
  constexpr int kEnough = 5000;
  int runs = kEnough;
  int deepestEnd = 0;
  host.bind("Echo.delete", [&](Value) {
    deepestEnd = std::max(deepestEnd, Mdispatcher::pDMain->get_call_depth());
    if (++runs < kEnough) host.value("Echo");
  });
  int deepestCall = 0;
  host.writeFunction("again", [&] {
    deepestCall = std::max(deepestCall, Mdispatcher::pDMain->get_call_depth());
    host.value("Echo");
    host.call("again");
  });
  EXPECT_THAT([&] { host.call("again"); }, Raises("VELKOR:recursionLimit"));
  double const before = host.queryFeature("zelocount").scalar();

  runs = 0;
  deepestEnd = 0;
  host.value("Echo");
  EXPECT_EQ(deepestEnd, deepestCall);
  EXPECT_EQ(runs, deepestCall);
  EXPECT_EQ(host.queryFeature("zelocount").scalar(), before);
  EXPECT_EQ(Mdispatcher::pDMain->get_call_depth(), 0);
}

TEST(Lifetime, ARootWithMoreThan32767ReferencesFromItsGroupIsFreed) {
  Nodes nodes("LifeWide");
  constexpr std::size_t kCount = 70'000;
  ZELInterfacePtr root = nodes.make("root");
  standin::ArrayPtr all(omCreateZELOMatrix(1, kCount, nodes.definition.name()));
  for (std::size_t i = 0; i < kCount; ++i) omSetArrayElement(all.get(), i, root);
  setProperty(root, "P", all.get());
  all.reset();
  root.release();
  EXPECT_THAT(nodes.log, ElementsAre("root"));
}

TEST(Lifetime, ValueObjectsAndSwitchedOffDetectionKeepACycle) {
  NativeClass values("LifeValue");
  values.info().setHandle(false);
  values.property("P");
  Nodes handles("LifeUndetected");
  ZELInterfacePtr handle = handles.make();
  managerOf(handle).setCycleDetection(false);

  for (ZELInterfacePtr& object : std::vector{values.make(), std::move(handle)}) {
    ZELInterface* const raw = object;
    ZELInterfacePtr const holder(raw, ZELReferenceType::Internal);
    object.release();
    EXPECT_TRUE(raw->isValid());
    EXPECT_TRUE(managerOf(raw).isLastReference());
  }
  EXPECT_EQ(handles.log.size(), 1u);
}

/// Objects that each hold the next in P and, if asked for, the previous in Q.
ZELInterfacePtr makeList(Nodes& nodes, int length, bool backLinks) {
  ZELInterfacePtr head;
  for (int i = length; i-- > 0;) {
    ZELInterfacePtr const node = nodes.make(std::to_string(i));
    refer(node, "P", head);
    // Letting go of a node must not set off a walk over all the others.
    if (head) managerOf(head).setCycleDetection(false);
    head = node;
  }
  ZELInterfacePtr node = head;
  for (int i = 1; i < length; ++i) {
    ZELInterfacePtr const next = referent(node, "P");
    if (backLinks) refer(next, "Q", node);
    managerOf(next).setCycleDetection(true);
    node = next;
  }
  return head;
}

/// The objects of a list that makeList made, from its head along P.
std::vector<ZELInterface*> linksOf(ZELInterface* head, std::size_t length) {
  std::vector<ZELInterface*> links{head};
  while (links.size() < length) links.push_back(referent(links.back(), "P"));
  return links;
}

/// A list closed into a ring: with back links the first holds the last in Q, without them the
/// last holds the first in P.
ZELInterfacePtr makeRing(Nodes& nodes, int length, bool backLinks) {
  ZELInterfacePtr head = makeList(nodes, length, backLinks);
  ZELInterface* const last = linksOf(head, length).back();
  if (backLinks) {
    refer(head, "Q", last);
  } else {
    refer(last, "P", head);
  }
  return head;
}

/// The names of the objects `first` to `end` - 1, in order, each after `prefix`.
Log namesOf(int first, int end, std::string const& prefix = {}) {
  Log names;
  for (int i = first; i < end; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

/// Switches detection on again for an object that a delete method switched it off for, and lets
/// go of it.
void switchOnAndLetGo(ZELInterface* object) {
  ZELInterfacePtr const held(object);
  managerOf(object).setCycleDetection(true);
}

/// All `length` objects have gone, each once, and the live count is what it was `before` them.
void expectEachGoneOnce(Log const& log, int length, int before) {
  EXPECT_EQ(log.size(), static_cast<std::size_t>(length));
  EXPECT_EQ(std::set<std::string>(log.begin(), log.end()).size(), log.size());
  EXPECT_EQ(liveObjects(), before - length);
}

TEST(Lifetime, LongListsAreFreedInOrderBeforeTheReleaseReturns) {
  Nodes nodes("LifeList", ZELConnectivity::None);
  constexpr int kLength = 20'000;
  Log const expected = namesOf(0, kLength);

  for (bool const backLinks : {false, true}) {
    ZELInterfacePtr head = makeList(nodes, kLength, backLinks);
    int const before = liveObjects();
    head.release();
    EXPECT_TRUE(std::exchange(nodes.log, {}) == expected);
    EXPECT_EQ(liveObjects(), before - kLength);
  }
}

TEST(Lifetime, ADeleteMethodCanRescueTheRestOfALargeGroup) {
  Nodes nodes("LifeRescue", ZELConnectivity::None);
  for (ZELReferenceType const kind : {ZELReferenceType::External, ZELReferenceType::Internal}) {
    ZELInterfacePtr rescued;
    nodes.onDelete = [&](ZELInterface& node) {
      if (nodes.nameOf(&node) == "5") rescued = {referent(referent(&node, "P"), "P"), kind};
    };
    makeList(nodes, 500, true).release();
    EXPECT_THAT(nodes.log, ElementsAre("0", "1", "2", "3", "4", "5"));
    rescued.release();
    EXPECT_EQ(std::exchange(nodes.log, {}).size(), 500u);
  }
}

/// What object 30 of the list holds in K, besides the next and the previous.
enum class SideHold { Nothing, TheChild, Object55 };

class SwitchedOffDetection : public testing::TestWithParam<std::tuple<int, SideHold>> {};

// A delete method switches detection off on a member of the group that is going: from then on its
// internal references keep it, and with it all that it reaches, however large the group.
TEST_P(SwitchedOffDetection, KeepsAnObjectOfTheGroupThatIsGoingUntilItIsSwitchedOnAgain) {
  auto const [length, side] = GetParam();
  Nodes nodes("LifeSwitched");
  nodes.definition.property("K");
  ZELInterfacePtr head = makeList(nodes, length, true);
  std::vector<ZELInterface*> const at = linksOf(head, 56);
  ZELInterface* const fifty = at[50];
  ZELInterfacePtr child = nodes.makeChild(fifty, "child");
  if (side == SideHold::TheChild) refer(at[30], "K", child);
  if (side == SideHold::Object55) refer(at[30], "K", at[55]);
  child.release();
  nodes.onDelete = [&](ZELInterface& node) {
    if (nodes.nameOf(&node) == "5") managerOf(fifty).setCycleDetection(false);
  };
  int const before = liveObjects();

  head.release();
  ASSERT_THAT(std::exchange(nodes.log, {}), ElementsAre("0", "1", "2", "3", "4", "5"));

  switchOnAndLetGo(fifty);
  std::multiset<std::string> expected{"child"};
  for (int i = 6; i < length; ++i) expected.insert(std::to_string(i));
  EXPECT_EQ(std::multiset<std::string>(nodes.log.begin(), nodes.log.end()), expected);
  EXPECT_EQ(liveObjects(), before - length - 1);
}

INSTANTIATE_TEST_SUITE_P(Lifetime, SwitchedOffDetection,
                         testing::Combine(testing::Values(60, 500),
                                          testing::Values(SideHold::Nothing, SideHold::TheChild,
                                                          SideHold::Object55)));

class HeldInTheMiddle : public testing::TestWithParam<int> {};

// Only object 20 of a list is held: its end lets go of the side after it (in P), then of the side
// before it (in Q). Releases that nest end the side after it wholly first, so when the delete
// method of object 25 switches detection off on object 17, the side before is all there, and 17
// keeps it. A group large enough to wait for its turn must go in that order too.
TEST_P(HeldInTheMiddle, EndsOneSideWholeBeforeTheOtherWhateverItsSize) {
  int const length = GetParam();
  Nodes nodes("LifeMiddle", ZELConnectivity::None);
  ZELInterfacePtr head = makeList(nodes, length, true);
  std::vector<ZELInterface*> const at = linksOf(head, length);
  ZELInterfacePtr middle(at[20]);
  head.release();
  nodes.onDelete = [&](ZELInterface& node) {
    if (nodes.nameOf(&node) == "25" && std::ranges::find(nodes.log, "17") == nodes.log.end()) {
      managerOf(at[17]).setCycleDetection(false);
    }
  };
  int const before = liveObjects();

  middle.release();
  EXPECT_EQ(nodes.log, namesOf(20, length));

  if (std::ranges::find(nodes.log, "17") == nodes.log.end()) switchOnAndLetGo(at[17]);
  expectEachGoneOnce(nodes.log, length, before);
}

INSTANTIATE_TEST_SUITE_P(Lifetime, HeldInTheMiddle, testing::Values(60, 99, 102, 500));

class ClosedRing : public testing::TestWithParam<int> {};

// Object 0 holds both ends of the ring: 1 in P, the last in Q. Its end lets go of 1 while it still
// holds the last, and the group that its test found garbage goes on from 1, whatever its size; so
// the delete method of object 5 meets object 50 alive, and switching detection off on it keeps
// the rest.
TEST_P(ClosedRing, GoesInOneOrderWhateverItsSize) {
  int const length = GetParam();
  Nodes nodes("LifeClosedRing", ZELConnectivity::None);
  ZELInterfacePtr head = makeRing(nodes, length, true);
  std::vector<ZELInterface*> const at = linksOf(head, length);
  nodes.onDelete = [&](ZELInterface& node) {
    if (nodes.nameOf(&node) == "5" && std::ranges::find(nodes.log, "50") == nodes.log.end()) {
      managerOf(at[50]).setCycleDetection(false);
    }
  };
  int const before = liveObjects();

  head.release();
  EXPECT_EQ(nodes.log, (Log{"0", "1", "2", "3", "4", "5"}));

  switchOnAndLetGo(at[50]);
  expectEachGoneOnce(nodes.log, length, before);
}

INSTANTIATE_TEST_SUITE_P(Lifetime, ClosedRing, testing::Values(60, 99, 102, 500));

/// What the delete method of object 1 of a closed ring does that leaves it as unreachable as
/// before.
enum class Harmless { Nothing, HoldFromInside, HoldFromOutsideDropped, DetectionOffAndOn };

class HarmlessDoubt : public testing::TestWithParam<std::tuple<int, Harmless, bool>> {};

// A new hold on a member of a group that is going makes the collector doubt its verdict. One that
// rescues nothing must leave the order of the ends as it is without it, and so what a delete
// method that switches detection off (object 5's, on object 50, if asked for) keeps.
TEST_P(HarmlessDoubt, LeavesTheOrderAndWhatASwitchKeeps) {
  auto const [length, harmless, switchOff] = GetParam();
  Nodes nodes("LifeDoubt", ZELConnectivity::None);
  nodes.definition.property("K");
  ZELInterfacePtr const keeper = nodes.make("keeper");
  ZELInterfacePtr head = makeRing(nodes, length, true);
  std::vector<ZELInterface*> const at = linksOf(head, length);
  ZELInterface* const last = at.back();
  nodes.onDelete = [&](ZELInterface& node) {
    std::string const name = nodes.nameOf(&node);
    if (name == "1") {
      switch (harmless) {
        case Harmless::Nothing:
          break;
        case Harmless::HoldFromInside:
          refer(referent(&node, "P"), "K", last);
          break;
        case Harmless::HoldFromOutsideDropped:
          refer(keeper, "K", last);
          refer(keeper, "K", nullptr);
          break;
        case Harmless::DetectionOffAndOn:
          managerOf(last).setCycleDetection(false);
          managerOf(last).setCycleDetection(true);
          break;
      }
    }
    bool const fiftyLives = std::ranges::find(nodes.log, "50") == nodes.log.end();
    if (switchOff && name == "5" && fiftyLives) managerOf(at[50]).setCycleDetection(false);
  };
  int const before = liveObjects();

  head.release();
  if (!switchOff) {
    EXPECT_EQ(nodes.log, namesOf(0, length));
  } else {
    EXPECT_EQ(nodes.log, namesOf(0, 6));
    if (std::ranges::find(nodes.log, "50") == nodes.log.end()) switchOnAndLetGo(at[50]);
  }
  expectEachGoneOnce(nodes.log, length, before);
}

INSTANTIATE_TEST_SUITE_P(Lifetime, HarmlessDoubt,
                         testing::Values(std::tuple{4, Harmless::Nothing, false},
                                         std::tuple{4, Harmless::HoldFromInside, false},
                                         std::tuple{60, Harmless::HoldFromInside, false},
                                         std::tuple{150, Harmless::HoldFromInside, false},
                                         std::tuple{60, Harmless::HoldFromOutsideDropped, false},
                                         std::tuple{150, Harmless::DetectionOffAndOn, false},
                                         std::tuple{60, Harmless::Nothing, true},
                                         std::tuple{60, Harmless::HoldFromInside, true},
                                         std::tuple{150, Harmless::HoldFromOutsideDropped, true},
                                         std::tuple{150, Harmless::DetectionOffAndOn, true}));

class OneWayRing : public testing::TestWithParam<int> {};

// Each object holds only the next, and the last holds the first: no member but the first is held
// by anything else when its predecessor lets go of it. The group is condemned as a whole, so each
// member ends wholly before the next begins, and the last meets the first ended, however many
// members lie between them.
TEST_P(OneWayRing, ItsLastMeetsTheFirstEndedWhateverItsSize) {
  int const length = GetParam();
  Nodes nodes("LifeOneWayRing", ZELConnectivity::None);
  ZELInterfacePtr head = makeRing(nodes, length, false);
  std::vector<ZELInterface*> const at = linksOf(head, length);
  std::vector<bool> firstValid;
  nodes.onDelete = [&](ZELInterface& node) {
    if (&node == at[length - 1]) firstValid.push_back(referent(&node, "P")->isValid());
  };
  int const before = liveObjects();

  head.release();
  EXPECT_THAT(firstValid, ElementsAre(false));
  EXPECT_EQ(nodes.log, namesOf(0, length));
  EXPECT_EQ(liveObjects(), before - length);
}

INSTANTIATE_TEST_SUITE_P(Lifetime, OneWayRing, testing::Values(2, 50, 150));

class RingLetGoMeanwhile : public testing::TestWithParam<int> {};

// The delete method of object 1 lets go of another ring. Finding that second group garbage must
// not cost the members of the first, which wait meanwhile, their verdict: each waiting member is
// held by the collector, and a fresh walk from its neighbour would take that hold for one from
// outside, and end the rest of the first ring backwards.
TEST_P(RingLetGoMeanwhile, LeavesTheOrderOfTheRingThatWaits) {
  int const length = GetParam();
  Nodes nodes("LifeOuterRing", ZELConnectivity::None);
  Nodes others("LifeInnerRing", ZELConnectivity::None);
  ZELInterfacePtr inner = makeList(others, 2, true);
  ZELInterfacePtr head = makeRing(nodes, length, true);
  Log log;
  nodes.onDelete = [&](ZELInterface& node) {
    log.push_back("a" + nodes.nameOf(&node));
    if (nodes.nameOf(&node) == "1") inner.release();
  };
  others.onDelete = [&](ZELInterface& node) { log.push_back("b" + others.nameOf(&node)); };
  int const before = liveObjects();

  head.release();
  Log expected{"a0", "a1", "b0", "b1"};
  std::ranges::copy(namesOf(2, length, "a"), std::back_inserter(expected));
  EXPECT_EQ(log, expected);
  EXPECT_EQ(liveObjects(), before - length - 2);
}

// The same, but the second group's end rescues one of its members, which doubts the verdict that
// the two groups share: the first must still go in its order.
TEST_P(RingLetGoMeanwhile, LeavesTheOrderOfTheRingThatWaitsWhenTheOtherRescuesAMember) {
  int const length = GetParam();
  Nodes nodes("LifeOuterRing", ZELConnectivity::None);
  Nodes others("LifeInnerRing", ZELConnectivity::None);
  Log log;  // Before the keeper, whose end logs.
  ZELInterfacePtr const keeper = others.make("keeper");
  ZELInterfacePtr inner = makeRing(others, 3, true);
  ZELInterfacePtr head = makeRing(nodes, length, true);
  nodes.onDelete = [&](ZELInterface& node) {
    log.push_back("a" + nodes.nameOf(&node));
    if (nodes.nameOf(&node) == "1") inner.release();
  };
  others.onDelete = [&](ZELInterface& node) {
    log.push_back("b" + others.nameOf(&node));
    if (others.nameOf(&node) == "0") refer(keeper, "P", referent(&node, "P"));
  };
  int const before = liveObjects();

  head.release();
  EXPECT_EQ(log.size(), static_cast<std::size_t>(length) + 1);
  Log const outer(log.begin() + 3, log.end());
  EXPECT_EQ(Log(log.begin(), log.begin() + 3), (Log{"a0", "a1", "b0"}));
  EXPECT_EQ(outer, namesOf(2, length, "a"));
  // The rescued member holds the ended one, which stays allocated.
  EXPECT_EQ(liveObjects(), before - length);

  refer(keeper, "P", nullptr);
  EXPECT_EQ(liveObjects(), before - length - 3);
}

INSTANTIATE_TEST_SUITE_P(Lifetime, RingLetGoMeanwhile, testing::Values(3, 50, 150));

TEST(Lifetime, AnObjectLeftHalfDestroyedIsFreedCleanly) {
  Nodes nodes("LifeHalf");
  ZELInterfacePtr const parent = nodes.make("parent");
  int const before = liveObjects();
  ZELInterfacePtr object = nodes.makeChild(parent, "object");
  nodes.makeChild(object, "child");
  NativeListener listener([](ZELEventData&) { throw 42; });
  listener.hear(object, "ObjectBeingDestroyed");

  EXPECT_THROW(object->destroy(anybody()), int);
  EXPECT_TRUE(object->isBeingDestroyed());
  EXPECT_FALSE(object->isDestroyed());
  parent->removeChild(anybody(), object);
  object.release();
  EXPECT_THAT(nodes.log, ElementsAre("child"));
  EXPECT_EQ(liveObjects(), before);
}

/// A class written on the C++ bases whose property holds any array, and so may hold objects.
struct PeerCI final : BareClassInfo {
  struct Data {
    ZELValue peer;
  };
  struct PeerPI final : ZELPropT {
    PeerPI()
        : ZELPropT("LifePeer", "Peer", ZELDataTypePtr("any"), MemberAccess::Public,
                   MemberAccess::Public, kUsualFlags, nullptr) {}
    static Data& data(ZELInterface* object) {
      return *static_cast<Data*>(object->getInstanceData("LifePeer"));
    }
    ZELValue getValue(ZELInterface* object) override { return data(object).peer; }
    void setValue(ZELInterface* object, ZELValue value) override {
      ZELValue& peer = data(object).peer;
      getDataType()->destroyInternal(peer);
      peer = getDataType()->copyInternal(value);
    }
    void releaseValue(ZELInterface*, ZELValue) override {}
  };

  PeerCI() : BareClassInfo("LifePeer") {}
  void populateClass(ZELClass* cls, ZELClient const*) override { cls->addProperty(new PeerPI); }
  void* createInstanceData(ZELInterface*) override {
    ZELDataTypePtr const any("any");
    return new Data{any->copyInternal(any->getDefaultValue())};
  }
  void destroyInstanceData(ZELInterface*, void* data) override {
    std::unique_ptr<Data> const owned(static_cast<Data*>(data));
    ZELDataTypePtr("any")->destroyInternal(owned->peer);
  }
};

TEST(Lifetime, ACycleThroughAPropertyOfTheCppBasesIsFreed) {
  ZELClass::addGlobalClass(new PeerCI);
  ZELClass* const cls = ZELClass::getClass("LifePeer");
  cls->createDefaultInstance();
  int const before = liveObjects();
  {
    ZELInterfacePtr const a = cls->createDefaultInstance();
    ZELInterfacePtr const b = cls->createDefaultInstance();
    refer(a.get(), "Peer", b.get());
    refer(b.get(), "Peer", a.get());
    EXPECT_EQ(referent(a.get(), "Peer"), b);
  }
  EXPECT_EQ(liveObjects(), before);
  ZELClass::removeGlobalClass("LifePeer");
}

TEST(Lifetime, ACycleTestThatRunsOutOfMemoryLeavesNoTrace) {
  Nodes nodes("LifeNoMemory", ZELConnectivity::None);
  for (std::size_t failing = 1; failing <= 4; ++failing) {
    ZELInterfacePtr a = nodes.make("a");
    ZELInterface* const raw = a;
    {
      ZELInterfacePtr const b = nodes.make("b");
      refer(a, "P", b);
      refer(b, "P", a);
    }
    standin::failAllocation(failing);
    a.release();
    ASSERT_FALSE(standin::isAllocationFailurePending());
    ASSERT_THAT(nodes.log, IsEmpty());
    EXPECT_FALSE(CycleInfo::isMarked(&managerOf(raw)));
    EXPECT_FALSE(managerOf(raw).isExternallyReferenced());

    ZELInterfacePtr(raw, ZELReferenceType::Internal).release();
    EXPECT_THAT(std::exchange(nodes.log, {}), ElementsAre("a", "b"));
  }
}

/// An object of the host's older system, which holds one of ours. Every cell holds it in turn.
class OlderObject final : public RefManager {
 public:
  static inline OlderObject* inCells = nullptr;

  static ExtCycleInfo* hook(qvArray* array) { return qvIsCell(array) ? new Elements : nullptr; }

  bool isAncestorExternallyReferenced() override { return false; }
  bool hasParent() override { return false; }
  RefManager* getParentRefManager() override { return nullptr; }
  void onUnreferenced() override { ++handOvers; }
  CycleInfo* newCycleInfo() override { return new Cursor(nullptr); }

  ZELInterfacePtr held;
  int handOvers = 0;

 private:
  struct Cursor final : CycleInfo {
    explicit Cursor(CycleInfo* parent) : parent(parent) {}

    CycleInfo* nextChild() override {
      if (std::exchange(done, true) || isExternal(&managerOf(inCells->held))) return nullptr;
      return zeloNewCycleInfo(inCells->held, this);
    }
    CycleInfo* nextMarkedChild() override { return nullptr; }
    RefManager* getRefManager() override { return inCells; }
    bool isInternalReference() override { return true; }
    CycleInfo* popParent() override { return std::unique_ptr<Cursor>(this)->parent; }

    CycleInfo* parent;
    bool done = false;
  };

  struct Elements final : ExtCycleInfo {
    CycleInfo* nextElement(CycleInfo* parent) override {
      done = true;
      return new Cursor(parent);
    }
    bool hasMoreElements() override { return !done; }

    bool done = false;
  };
};

TEST(Lifetime, ACycleThroughTheOlderSystemIsFoundFromEitherSide) {
  Nodes nodes("LifeOlder");
  zeloRegisterRQMCycleInfoFcn(OlderObject::hook);
  for (bool const oursLast : {true, false}) {
    OlderObject older;
    OlderObject::inCells = &older;
    ZELInterfacePtr ours = nodes.make("ours");
    older.getRef();
    older.held = ZELInterfacePtr(ours, ZELReferenceType::Internal);
    setProperty(ours, "P", standin::ArrayPtr(qvCreateCellMatrix_730(1, 1)).get());
    older.getInternalRef();

    oursLast ? older.releaseRef() : ours.release();
    EXPECT_EQ(older.handOvers + nodes.log.size(), 0u);
    oursLast ? ours.release() : older.releaseRef();
    EXPECT_EQ(nodes.log.size(), oursLast ? 1u : 0u);
    EXPECT_EQ(older.handOvers, oursLast ? 0 : 1);
    older.held.release();
    EXPECT_THAT(std::exchange(nodes.log, {}), ElementsAre("ours"));
  }
  zeloRegisterRQMCycleInfoFcn(nullptr);
  EXPECT_EQ(zeloNewCycleInfo(nullptr, nullptr), nullptr);
}

/// Counts the property values that cycle tests read: each one that holds objects is shown to the
/// hook for the older system's objects.
struct ValuesReadByCycleTests {
  ValuesReadByCycleTests() { zeloRegisterRQMCycleInfoFcn(count); }
  ~ValuesReadByCycleTests() { zeloRegisterRQMCycleInfoFcn(nullptr); }
  static ExtCycleInfo* count(qvArray*) { return ++read, nullptr; }
  static inline std::size_t read = 0;
};

// Each object holds the one below it twice, in P and in Q. When the end of one lets go of P, the
// one below is still held through Q: a test then would walk all that lies below, and the next
// object's end would walk it again.
TEST(Lifetime, AGraphWhoseObjectsHoldTheNextTwiceIsFreedWithoutWalkingItAgainAndAgain) {
  Nodes nodes("LifeTwice", ZELConnectivity::None);
  for (int const size : {50, 2000}) {
    ZELInterfacePtr top;
    for (int i = 0; i < size; ++i) {
      ZELInterfacePtr node = nodes.make(std::to_string(i));
      refer(node, "P", top);
      refer(node, "Q", top);
      top = std::move(node);
    }
    int const before = liveObjects();
    ValuesReadByCycleTests const values;
    values.read = 0;

    top.release();
    EXPECT_LE(values.read, static_cast<std::size_t>(size));
    Log expected = namesOf(0, size);
    std::ranges::reverse(expected);
    EXPECT_EQ(std::exchange(nodes.log, {}), expected);
    EXPECT_EQ(liveObjects(), before - size);
  }
}

/// A class written on the C++ bases whose objects keep others as native code keeps them: by
/// external references, which the end of the keeper lets go of in their order.
struct KeeperCI final : BareClassInfo {
  using Kept = std::vector<ZELInterfacePtr>;
  KeeperCI() : BareClassInfo("LifeKeeper") {}
  void* createInstanceData(ZELInterface*) override { return new Kept; }
  void destroyInstanceData(ZELInterface*, void* data) override { delete static_cast<Kept*>(data); }
};

class NativeKeeper : public testing::Test {
 protected:
  NativeKeeper() {
    ZELClass::addGlobalClass(new KeeperCI);
    keeperClass = ZELClass::getClass("LifeKeeper");
    keeperClass->createDefaultInstance();
    nodes.make("warm-up");
    nodes.log.clear();
  }
  ~NativeKeeper() override { ZELClass::removeGlobalClass("LifeKeeper"); }

  /// A keeper of `kept`, which the caller then lets go of.
  ZELInterfacePtr keep(KeeperCI::Kept kept) {
    ZELInterfacePtr keeper = keeperClass->createDefaultInstance();
    *static_cast<KeeperCI::Kept*>(keeper->getInstanceData("LifeKeeper")) = std::move(kept);
    return keeper;
  }

  ZELClass* keeperClass = nullptr;
  Nodes nodes{"LifeKept", ZELConnectivity::None};
};

// a and b hold each other, and x holds b too. The keeper's end lets go of a, whose test waits, and
// then of b: the test of a must not remember a group that hides from b's own test what holds b.
TEST_F(NativeKeeper, AGroupThatItLetGoOfGoesWithTheLastOtherHolder) {
  int const before = liveObjects();
  ZELInterfacePtr const x = nodes.make("x");
  ZELInterfacePtr keeper;
  {
    ZELInterfacePtr const a = nodes.make("a");
    ZELInterfacePtr const b = nodes.make("b");
    refer(a, "P", b);
    refer(b, "P", a);
    refer(b, "Q", a);
    refer(x, "P", b);
    keeper = keep({a, b});
  }
  keeper.release();
  EXPECT_THAT(nodes.log, IsEmpty());
  refer(x, "P", nullptr);
  EXPECT_THAT(nodes.log, testing::UnorderedElementsAre("a", "b"));
  EXPECT_EQ(liveObjects(), before + 1);
}

// w holds itself and y, and x holds y until w's delete method lets it go. The keeper's end lets go
// of w, whose test waits, and then of y: the test of w runs before y's release goes on, so that
// the end of w, which ends y, does not pull y away from under its own release.
TEST_F(NativeKeeper, AnObjectThatTheWaitingTestEndsIsNotReleasedAgain) {
  int const before = liveObjects();
  ZELInterfacePtr const x = nodes.make("x");
  nodes.onDelete = [&](ZELInterface&) {
    if (nodes.log.back() == "w") refer(x, "P", nullptr);
  };
  ZELInterfacePtr keeper;
  {
    ZELInterfacePtr const w = nodes.make("w");
    ZELInterfacePtr const y = nodes.make("y");
    refer(w, "P", w);
    refer(w, "Q", y);
    refer(x, "P", y);
    keeper = keep({w, y});
  }
  keeper.release();
  EXPECT_THAT(nodes.log, ElementsAre("w", "y"));
  EXPECT_EQ(liveObjects(), before + 1);
}

TEST(Lifetime, TheGuardCountSparesTheTestUntilAnInternalReferenceGoes) {
  // An object that refers to nothing, and counts the cycle tests that start at it.
  struct Counted final : RefManager, CycleInfo {
    bool isAncestorExternallyReferenced() override { return false; }
    bool hasParent() override { return false; }
    RefManager* getParentRefManager() override { return nullptr; }
    void onUnreferenced() override {}
    CycleInfo* newCycleInfo() override { return ++tests, this; }
    CycleInfo* nextChild() override { return nullptr; }
    CycleInfo* nextMarkedChild() override { return nullptr; }
    RefManager* getRefManager() override { return this; }
    bool isInternalReference() override { return true; }
    CycleInfo* popParent() override { return nullptr; }
    int tests = 0;
  } object;

  object.getInternalRef();
  object.getRef();
  object.releaseRef();
  EXPECT_EQ(object.tests, 0);

  for (bool const inhibited : {true, false}) {
    object.getRef();
    object.getInternalRef();
    if (inhibited) RefManager::inhibitCycleClear();
    object.releaseInternalRef();
    RefManager::enableCycleClear();
    object.releaseRef();
    EXPECT_EQ(object.tests, inhibited ? 0 : 1);
  }
}

}  // namespace

}  // namespace zelo::test
