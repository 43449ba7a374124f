#include <standin/embedding/value.hpp>
#include <tests/objects/nodes.hpp>
#include <zelo/core/exception.hpp>
#include <zelo/core/meta_casts.hpp>

namespace zelo::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

auto withAccess(MemberAccess access, bool isAbstract = false) {
  return [=](ZELGenericProp& info) {
    info.setMemberGetAccess(access);
    info.setMemberSetAccess(access);
    info.setAbstract(isAbstract);
  };
}

void observable(ZELGenericProp& info) {
  info.setListenerGetAllowed(true);
  info.setListenerSetAllowed(true);
  info.setAbortSet(true);
}

void setNumber(ZELInterface* object, char const* name, double number) {
  setProperty(object, name, standin::Value(number).array());
}

double numberOf(ZELInterface* object, char const* name) {
  return qvGetScalar(getProperty(object, name).as<qvArray*>());
}

ZELGenericProp* addDynamic(ZELInterface* object, char const* name) {
  std::unique_ptr<ZELGenericProp> info(ZELGenericProp::createNewDynamicProp(name, "any"));
  object->addDynamicProperty(info.get());
  return info.release();
}

/// Whether `client` may read and write the property; the two must agree.
bool reaches(ZELClient const* client, ZELInterface* object, ZELInterfacePtr const& property) {
  auto const succeeds = [](auto action, char const* refusal) {
    try {
      action();
      return true;
    } catch (ZELMsgException const& error) {
      EXPECT_STREQ(error.getID(), refusal);
      return false;
    }
  };
  bool const written =
      succeeds([&] { object->setPropertyValue(client, property, standin::Value(1).array()); },
               "VELKOR:class:SetProhibited");
  EXPECT_EQ(written, succeeds([&] { object->getPropertyValue(client, property); },
                              "VELKOR:class:GetProhibited"));
  return written;
}

TEST(Properties, AccessGoesByTheDefiningClassOrForADynamicPropertyByTheObjects) {
  NativeClass base("PropAccessBase");
  NativeClass derived("PropAccessDerived");
  derived.superclass("PropAccessBase");
  struct Case {
    char const* name;
    MemberAccess access;
    bool byPublic, bySubclass, byOwner;
  };
  Case const cases[] = {{"Public", MemberAccess::Public, true, true, true},
                        {"Protected", MemberAccess::Protected, false, true, true},
                        {"Private", MemberAccess::Private, false, false, true},
                        {"None", MemberAccess::None, false, false, false}};
  for (Case const& level : cases) base.property(level.name, "any", withAccess(level.access));
  ZELInterfacePtr const object = base.make();
  derived.make();
  ZELGenericProp& dynamic = *addDynamic(object, "Dynamic");

  for (Case const& level : cases) {
    withAccess(level.access)(dynamic);
    for (char const* const name : {level.name, "Dynamic"}) {
      SCOPED_TRACE(testing::Message() << name << " as " << level.name);
      ZELInterfacePtr const property = object->getProperty(name);
      EXPECT_EQ(reaches(anybody(), object, property), level.byPublic);
      EXPECT_EQ(reaches(derived.client(), object, property), level.bySubclass);
      EXPECT_EQ(reaches(base.client(), object, property), level.byOwner);
    }
  }
  EXPECT_THAT([&] { return getProperty(derived.make(), "Protected"); },
              Raises("VELKOR:class:GetProhibited",
                     "Getting the 'Protected' property of the 'PropAccessDerived' class is not "
                     "allowed."));
}

TEST(Properties, AClassReachesWhatASubclassMakesOfItsAbstractProtectedProperty) {
  NativeClass base("PropRuleBase");
  base.property("Promised", "any", withAccess(MemberAccess::Protected, true));
  NativeClass derived("PropRuleDerived");
  derived.superclass("PropRuleBase");
  derived.property("Promised", "any", withAccess(MemberAccess::Protected));
  derived.property("Own", "any", withAccess(MemberAccess::Protected));
  ZELInterfacePtr const object = derived.make();

  EXPECT_TRUE(reaches(base.client(), object, object->getProperty("Promised")));
  EXPECT_FALSE(reaches(base.client(), object, object->getProperty("Own")));
  EXPECT_FALSE(reaches(anybody(), object, object->getProperty("Promised")));
}

TEST(Properties, SetEventsSurroundTheStoreOfANewValueOnly) {
  NativeClass cls("PropSetEvents");
  cls.property("X", "any", [](ZELGenericProp& info) {
    info.setListenerSetAllowed(true);
    info.setAbortSet(true);
  });
  ZELInterfacePtr const object = cls.make();
  setNumber(object, "X", 1);
  Log log;
  NativeListener listener([&](ZELEventData& data) {
    EXPECT_EQ(data.getSource(), object->getProperty("X"));
    EXPECT_EQ(dynamic_cast<ZELPropertyEventData&>(data).getProperty(), object);
    log.push_back(data.getEventName().c_str() + std::to_string(int(numberOf(object, "X"))));
  });
  listener.hear(object, "X", "PreSet").hear(object, "X", "PostSet");

  setNumber(object, "X", 2);
  setNumber(object, "X", 2);
  setNumber(cls.make(), "X", 3);
  EXPECT_THAT(log, ElementsAre("PreSet1", "PostSet2"));
  object->notifyPostSet("X");
  EXPECT_EQ(log.size(), 3u);
}

TEST(Properties, PostGetFiresWhenTheValueIsHandedBack) {
  NativeClass cls("PropGetEvents");
  cls.property("X", "any", observable).property("Quiet");
  ZELInterfacePtr const object = cls.make();
  Log log;
  NativeListener listener([&](ZELEventData& data) { log.push_back(data.getEventName().c_str()); });
  for (char const* const name : {"X", "Quiet"}) {
    listener.hear(object, name, "PreGet").hear(object, name, "PostGet");
  }

  getProperty(object, "Quiet");
  setNumber(object, "X", 1);
  EXPECT_THAT(log, IsEmpty());
  ZELValue const value = object->getPropertyValue(anybody(), object->getProperty("X"));
  EXPECT_THAT(log, ElementsAre("PreGet"));
  object->releasePropertyValue(anybody(), object->getProperty("X"), value);
  EXPECT_THAT(log, ElementsAre("PreGet", "PostGet"));
}

TEST(Properties, AListenerThatDeletesTheObjectOrThePropertyEndsTheAccess) {
  NativeClass cls("PropDeleting");
  cls.property("X", "any", observable);
  for (std::string const event : {"PreGet", "PreSet"}) {
    for (std::string const name : {"X", "Dynamic"}) {
      ZELInterfacePtr const object = cls.make();
      observable(*addDynamic(object, "Dynamic"));
      NativeListener listener([&](ZELEventData& data) {
        (name == "X" ? object : data.getSource())->destroy(anybody());
      });
      listener.hear(object, name.c_str(), event.c_str());
      auto const access = [&] {
        event == "PreGet" ? void(getProperty(object, name.c_str()))
                          : setNumber(object, name.c_str(), 1);
      };
      EXPECT_THAT(access, Raises("VELKOR:class:InvalidHandle")) << event << " of " << name;
    }
  }
}

TEST(Properties, ACustomMetaClassSeesEveryAccessThatIsAllowed) {
  struct Doubling final : BareClassInfo, ZELCustomMetaClass {
    using BareClassInfo::BareClassInfo;
    void populateClass(ZELClass* cls, ZELClient const*) override {
      cls->addSuperclass("meta.class", true);
    }
    void customSetPropertyValue(ZELInterfacePtr& object, ZELInterfacePtr& property,
                                ZELValue value) override {
      setPropertyValue(object, property, 2 * value.as<double>());
    }
    ZELValue customGetPropertyValue(ZELInterfacePtr& object, ZELInterfacePtr& property) override {
      return getPropertyValue(object, property).as<double>() + 1;
    }
  };
  struct Described final : BareClassInfo, ZELUseCustomMetaData {
    using BareClassInfo::BareClassInfo;
    ZELNameID getMetaClassClassID() const override { return "PropDoubling"; }
    void populateClass(ZELClass* cls, ZELClient const*) override {
      ZELGenericProp* const info = ZELGenericProp::createNewDynamicProp("X", "double scalar");
      info->setMemberSetAccess(MemberAccess::Private);
      cls->addProperty(info);
    }
  };
  ZELClass::addGlobalClass(new Doubling("PropDoubling"));
  ZELClass::addGlobalClass(new Described("PropDescribed"));
  ZELInterfacePtr object = ZELClass::getClass("PropDescribed")->createDefaultInstance();
  ZELClient const owner("PropDescribed");

  setProperty(object, "X", 3.0, &owner);
  EXPECT_THAT([&] { setProperty(object, "X", 5.0); }, Raises("VELKOR:class:SetProhibited"));
  EXPECT_EQ(getProperty(object, "X").as<double>(), 7);
  object.release();
  for (char const* const name : {"PropDescribed", "PropDoubling"})
    ZELClass::removeGlobalClass(name);
}

TEST(Properties, CopyAndResetTouchOnlyWhatAllowsIt) {
  NativeClass base("PropCopyBase");
  base.property("Inherited");
  NativeClass cls("PropCopy");
  cls.superclass("PropCopyBase");
  cls.property("Uncopied", "any", [](ZELGenericProp& info) { info.setCopyAllowed(false); });
  cls.property("Resettable", "any", [](ZELGenericProp& info) {
    info.setFactoryDefault(standin::Value(7).array());
    info.setResetAllowed(true);
  });
  ZELInterfacePtr const object = cls.make();
  for (char const* const name : {"Inherited", "Uncopied", "Resettable"}) setNumber(object, name, 1);

  ZELInterfacePtr const copy = object->createCopy();
  object->reset();
  EXPECT_TRUE(copy->isValid());
  EXPECT_EQ(numberOf(copy, "Inherited"), 1);
  EXPECT_EQ(numberOf(copy, "Uncopied"), 0);
  EXPECT_EQ(numberOf(copy, "Resettable"), 1);
  EXPECT_EQ(numberOf(object, "Inherited"), 1);
  EXPECT_EQ(numberOf(object, "Resettable"), 7);
}

// A property is asked of an object as native code hands it over: one of a class that the object is
// not of has no place in the object, whatever lies where its slot would be.
TEST(Properties, APropertyOfAnotherClassIsNoPropertyOfTheObject) {
  NativeClass small("FpSmall");
  small.property("S", "double scalar");
  NativeClass large("FpLarge");
  for (char const* name : {"L1", "L2", "L3", "L4", "L5", "L6"})
    large.property(name, "double scalar");
  NativeClass sub("FpLargeSub");
  sub.superclass("FpLarge").property("T", "double scalar");
  ZELInterfacePtr const property = large.cls().getProperty("L6");

  for (ZELInterfacePtr const& object : {small.make(), sub.make()}) {
    if (object->getClass() == &sub.cls()) {
      // An ancestor's property is the object's own.
      object->setPropertyValue(ZELGetPublicClient(), property, 5.0);
      EXPECT_EQ(object->getPropertyValue(ZELGetPublicClient(), property).as<double>(), 5);
      continue;
    }
    char const* const refusal =
        "The name 'L6' is not an accessible property for an instance of class 'FpSmall'.";
    EXPECT_THAT([&] { object->getPropertyValue(ZELGetPublicClient(), property); },
                Raises("VELKOR:class:InvalidProperty", refusal));
    EXPECT_THAT([&] { object->setPropertyValue(ZELGetPublicClient(), property, 5.0); },
                Raises("VELKOR:class:InvalidProperty", refusal));
    EXPECT_THAT(
        [&] { object->setPropertyValue(ZELGetPublicClient(), sub.cls().getProperty("T"), 5.0); },
        Raises("VELKOR:class:InvalidProperty"));
    EXPECT_EQ(getProperty(object, "S").as<double>(), 0);
  }
}

// A property added to a finalised class takes its place in the objects made after the tables are
// rebuilt; an object laid out before has none for it, and says so rather than drop the value.
TEST(Properties, APropertyAddedToALiveClassKeepsWhatIsWrittenOrRefusesIt) {
  NativeClass gauge("LpGauge");
  gauge.property("A", "double scalar");
  NativeClass bare("LpBare");
  NativeClass sub("LpGaugeSub");
  sub.superclass("LpGauge").property("C", "double scalar");
  std::vector<ZELInterfacePtr> const before = {gauge.make(), bare.make(), sub.make()};
  for (ZELInterfacePtr const& object : before) {
    if (object->getClass() != &bare.cls()) setProperty(object, "A", 1.0);
  }
  for (NativeClass const* cls : {&gauge, &bare}) {
    cls->cls().addProperty(ZELGenericProp::createNewGenericProp("B", "double scalar"));
    ZELGenericProp* const fixed = ZELGenericProp::createNewGenericProp("K", "double scalar");
    fixed->setStatic(true);
    fixed->setFactoryDefault(3.0);
    cls->cls().addProperty(fixed);
    cls->cls().rebuildMemberTables();
  }
  sub.cls().rebuildMemberTables();

  for (NativeClass const* cls : {&gauge, &bare, &sub}) {
    SCOPED_TRACE(cls->name().c_str());
    ZELInterfacePtr const after = cls->make();
    setProperty(after, "B", 7.0);
    EXPECT_EQ(getProperty(after, "B").as<double>(), 7);
    EXPECT_EQ(getProperty(after, "K").as<double>(), 3);
    EXPECT_THAT([&] { setProperty(after, "K", 4.0); }, Raises("VELKOR:class:SetProhibited"));
    if (cls != &bare) {
      setProperty(after, "A", 2.0);
      EXPECT_EQ(getProperty(after, "A").as<double>(), 2);
    }
    // From the language as well.
    standin::Value held = standin::Value::adopt(omCreateZELOScalar(after));
    held.set("B", 8);
    EXPECT_EQ(held.get("B"), standin::Value(8));
  }
  for (ZELInterfacePtr const& object : before) {
    SCOPED_TRACE(object->getClass()->getName().c_str());
    EXPECT_THAT([&] { setProperty(object, "B", 7.0); }, Raises("VELKOR:class:InvalidProperty"));
    EXPECT_THAT([&] { getProperty(object, "B"); }, Raises("VELKOR:class:InvalidProperty"));
    EXPECT_EQ(getProperty(object, "K").as<double>(), 3);
    if (object->getClass() != &bare.cls()) {
      EXPECT_EQ(getProperty(object, "A").as<double>(), 1);
    }
    // A copy is laid out anew, and keeps what the original has.
    ZELInterfacePtr const copy = object->createCopy();
    setProperty(copy, "B", 9.0);
    EXPECT_EQ(getProperty(copy, "B").as<double>(), 9);
  }
}

TEST(Properties, ALockIsTakenOnce) {
  NativeClass cls("PropLock");
  ZELInterfacePtr const object = cls.make();
  object->lock();
  EXPECT_THROW(object->lock(), EInterfaceLocked);
  object->unlock();
  EXPECT_FALSE(object->isLocked());
}

TEST(DynamicProperties, ANameIsUsedOnce) {
  NativeClass cls("DynNames");
  cls.property("Fixed");
  ZELInterfacePtr const object = cls.make();
  for (char const* const name : {"x", "b", "a"}) addDynamic(object, name);

  EXPECT_THAT([&] { addDynamic(object, "x"); },
              Raises("VELKOR:class:PropertyInUse", "'x' is already defined as a property."));
  EXPECT_THAT([&] { addDynamic(object, "Fixed"); }, Raises("VELKOR:class:PropertyInUse"));
  EXPECT_THAT([&] { return getProperty(object->getProperty("x"), "DefaultValue"); },
              Raises("VELKOR:class:NoDefaultPermitted",
                     "Property x is dynamic and therefore cannot have a default value."));
  Log names;
  for (ZELInterfacePtr const& property : object->getDynamicProperties()) {
    names.push_back(zeliToProp(property)->getName());
  }
  EXPECT_THAT(names, ElementsAre("x", "b", "a"));
}

TEST(DynamicProperties, EachRemovalIsToldOnce) {
  NativeClass cls("DynRemoval");
  ZELInterfacePtr object = cls.make();
  int removals = 0;
  NativeListener listener([&](ZELEventData&) { ++removals; });
  listener.hear(object, "PropertyRemoved");

  addDynamic(object, "x");
  object->getProperty("x")->destroy(anybody());
  EXPECT_EQ(removals, 1);
  EXPECT_TRUE(object->getProperty("x").isNULL());

  object->removeDynamicProperty("absent");
  EXPECT_EQ(removals, 2);

  // A property that outlives its removal must leave a namesake, and a freed owner, alone.
  addDynamic(object, "x");
  ZELInterfacePtr removed = object->getProperty("x");
  object->removeDynamicProperty("x");
  addDynamic(object, "x");
  removed = object->getProperty("x");
  EXPECT_EQ(removals, 3);
  EXPECT_TRUE(removed->isValid());

  object.release();
  EXPECT_TRUE(removed->isDestroyed());
  EXPECT_EQ(removals, 3);
}

}  // namespace
}  // namespace zelo::test
