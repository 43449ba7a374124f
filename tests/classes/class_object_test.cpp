// A class's relations, its instances and its end.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <standin/drosk/control.hpp>
#include <standin/embedding/host.hpp>
#include <tests/classes/scripted_class.hpp>
#include <tests/support/raises.hpp>
#include <zelo/classes/saved_values.hpp>
#include <zelo/core/event_data.hpp>
#include <zelo/core/listener.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/package.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/dispatch/object_system.hpp>
#include <zelo/host/drosk.hpp>

namespace scripted {
namespace {

using standin::Value;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

struct CountingModule : ZELModule {
  void lock() override { ++locks; }
  void unlock() override { --locks; }
  int locks = 0;
};

struct Callback : ZELListenerOp {
  explicit Callback(std::function<void(ZELEventData&)> function) : function(std::move(function)) {}
  void notify(ZELEventData* data) override { function(*data); }
  std::function<void(ZELEventData&)> function;
};

class ClassObject : public testing::Test {
 protected:
  static ZELClass& get(char const* name) { return *ZELClass::getClass(name); }
  static bool exists(char const* name) { return ZELClass::getClass(name) != nullptr; }
  static ZELInterfacePtr make(char const* name) { return get(name).createDefaultInstance(); }
  std::function<void()> logging(std::string entry) {
    return [this, entry] { log.push_back(entry); };
  }

  // The classes use these until the host clears them.
  Names log;
  CountingModule module;
  standin::Host host;
};

TEST_F(ClassObject, IsPopulatedOnceAtItsFirstRealQuery) {
  struct Source : ZELPackageInfo {
    char const* getName() const override { return "geo"; }
    void setPackage(ZELPackage*) override {}
    bool isLocked() const override { return false; }
  };
  static int populated;
  populated = 0;
  auto const create = [] {
    return ZELGenericClass::createNewGenericClass("geo.Point", [](auto*, ZELClass* cls, auto*) {
      ++populated;
      EXPECT_TRUE(cls->isLocked());
    });
  };
  EXPECT_THAT(create,
              Raises("VELKOR:class:NotOnPath",
                     "The parent directory of class 'geo.Point' must be on VELKOR's search path."));
  ZELPackage::addPackage(new Source);
  create()->setHandle(true);

  ZELClass& point = get("geo.Point");
  EXPECT_STREQ(point.getUnqualifiedName(), "Point");
  EXPECT_FALSE(point.isLocked());
  EXPECT_EQ(populated, 0);
  EXPECT_THAT(namesIn(point.getSuperclasses()), ElementsAre("handle"));
  EXPECT_TRUE(point.isSubclass("geo.Point"));
  EXPECT_EQ(populated, 1);
}

TEST_F(ClassObject, IsAskedOfTheNativeModules) {
  standin::registerNativeModule("Lazy", [] { define("Lazy"); });
  EXPECT_TRUE(exists("Lazy"));
  EXPECT_FALSE(exists("Lazier"));
}

TEST_F(ClassObject, DistanceFollowsTheFirstPathAndChildrenSavedEveryPath) {
  define("Top");
  define("Mid", {"Top"});
  define("Other").childrenSaved = false;
  define("Low", {"Mid", "Top", "Other"});
  EXPECT_THAT(namesIn(get("Low").getSuperclasses()), ElementsAre("Mid", "Top", "Other"));
  EXPECT_EQ(get("Low").getSuperclassDistance("Low"), 0);
  EXPECT_EQ(get("Low").getSuperclassDistance("Top"), 2);
  EXPECT_EQ(get("Mid").getSuperclassDistance("Low"), -1);
  EXPECT_TRUE(get("Mid").areChildrenSaved());
  EXPECT_FALSE(get("Low").areChildrenSaved());
}

TEST_F(ClassObject, StackedDiamondsStayCheapAndBalanced) {
  define("D0").module = &module;
  for (int i = 1; i <= 70; ++i) {
    std::string const level = std::to_string(i), below = "D" + std::to_string(i - 1);
    define("L" + level, {below});
    define("R" + level, {below});
    define("D" + level, {"L" + level, "R" + level});
  }
  ZELInterfacePtr object = make("D70");
  EXPECT_EQ(module.locks, 3);  // Two subclasses, and the instance.
  object.release();
  EXPECT_EQ(module.locks, 2);
}

TEST_F(ClassObject, EachAncestorHasItsOwnDataOrAPlaceInItsSubclasses) {
  std::map<std::string, char[16]> blocks;
  auto const withData = [&](ClassInfo& info) {
    info.createData = [&blocks, name = info.name]() -> void* { return blocks[name]; };
    info.destroyData = [this, name = info.name](void*) { log.push_back(name); };
  };
  withData(define("Root"));
  withData(define("Embedded", {"Root"}));
  withData(define("Owner", {}, [](ZELClass& cls) { cls.addSuperclass("Embedded", true, 8); }));
  withData(define("Leaf", {"Owner"}));

  ZELInterfacePtr object = make("Leaf");
  EXPECT_EQ(object->getInstanceData("Leaf"), blocks["Leaf"]);
  EXPECT_EQ(object->getInstanceData("Embedded"), blocks["Owner"] + 8);
  EXPECT_EQ(object->getInstanceData("Root"), blocks["Root"]);
  object.release();
  EXPECT_THAT(log, ElementsAre("Root", "Owner", "Leaf"));

  log.clear();
  static_cast<ClassInfo*>(get("Root").getClassInfo())->createData = []() -> void* {
    throw std::runtime_error("no data");
  };
  EXPECT_THROW(make("Leaf"), std::runtime_error);
  EXPECT_THAT(log, ElementsAre("Owner", "Leaf"));
}

// The code that makes an instance's data runs before the instance is counted, and the instance
// has its words already.
TEST_F(ClassObject, RefusesANewAncestorWhileTheDataOfAnInstanceAreBeingMade) {
  define("GrowingExtra").createData = [] { return nullptr; };
  ClassInfo& growing = define("Growing");
  bool asked = false;
  char block[8];
  growing.createData = [&]() -> void* {
    if (!std::exchange(asked, true)) {
      EXPECT_THAT([] { get("Growing").addSuperclass("GrowingExtra"); },
                  Raises("VELKOR:dispatcher:objectParentCount"));
    }
    return block;
  };
  growing.destroyData = [this](void*) { log.push_back("data"); };

  make("Growing").release();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(get("Growing").isSubclass("GrowingExtra"));
  EXPECT_THAT(log, ElementsAre("data"));
}

TEST_F(ClassObject, EventsAndDeleteMethodsGoFromTheClassUpwards) {
  auto const withDelete = [&](std::string const& name, Names superclasses) {
    define(name, std::move(superclasses), [this, name](ZELClass& cls) {
      cls.addMethod(method("delete", {"any", "any"}, logging("not a destructor")));
      cls.addMethod(method("delete", {"any"}, [this, name] {
        log.push_back("delete " + name);
        if (name == "Mid") standin::raiseError("test:mid", "Dropped.");
      }));
    });
  };
  withDelete("Root", {});
  withDelete("Mid", {"Root"});
  withDelete("Leaf", {"Mid"});

  ZELListenerPtr const listener(ZELListener::createListener(new Callback([&](ZELEventData& data) {
    ZELInterfacePtr const instance = dynamic_cast<ZELClassInstanceEventData&>(data).getInstance();
    EXPECT_EQ(instance->getClass(), &get("Leaf"));
    // A copy that a listener keeps stands on its own.
    ZELEventData* const first = data.clone();
    ZELEventData* const copy = first->clone();
    first->destroy();
    EXPECT_EQ(dynamic_cast<ZELClassInstanceEventData&>(*copy).getInstance(), instance);
    EXPECT_EQ(copy->getEventName(), data.getEventName());
    EXPECT_EQ(copy->getSource(), data.getSource());
    copy->destroy();
    log.push_back(std::string(data.getEventName().c_str()) + " " +
                  zeliToClass(data.getSource())->getName().c_str());
  })));
  for (char const* const name : {"Root", "Mid", "Leaf"}) {
    ZELInterfacePtr const metaClass = ZELClass::getClassInterface(name);
    listener->addSource(metaClass, metaClass, "InstanceCreated");
    listener->addSource(metaClass, metaClass, "InstanceDestroyed");
  }

  host.value("Leaf");
  EXPECT_THAT(
      log, ElementsAre("InstanceCreated Leaf", "InstanceCreated Mid", "InstanceCreated Root",
                       "InstanceDestroyed Leaf", "InstanceDestroyed Mid", "InstanceDestroyed Root",
                       "delete Leaf", "delete Mid", "delete Root"));
}

TEST_F(ClassObject, ChoosesTheDefaultConstructor) {
  auto const withConstructors = [&](std::string const& name, std::vector<Names> signatures) {
    define(name, {}, [this, name, signatures](ZELClass& cls) {
      for (std::size_t i = 0; i < signatures.size(); ++i) {
        cls.addMethod(method(name.c_str(), signatures[i], logging(name + std::to_string(i))));
      }
    });
    EXPECT_TRUE(make(name.c_str())->isValid());
  };
  withConstructors("Bare", {{"..."}, {}, {"any"}});
  withConstructors("Open", {{"string"}, {"..."}, {"any", "..."}});
  withConstructors("First", {{"string"}, {"any"}});
  EXPECT_THAT(log, ElementsAre("Bare1", "Open2", "First0"));

  log.clear();
  define("Heir", {"Bare", "Open", "First"});
  ZELInterfacePtr const heir = make("Heir");
  ZELConstructorCall call{"Open",
                          zeliToMethod(get("Open").getConstructors()->getMethods().nextElement())};
  get("Heir").callSuperclassConstructors(heir, 1, &call, true);
  EXPECT_THAT(log, ElementsAre("Open0", "Bare1", "First0"));

  call.className = "Nowhere";
  EXPECT_THAT([&] { get("Heir").callSuperclassConstructors(heir, 1, &call, false); },
              Raises("VELKOR:class:InvalidSuperClass"));
}

TEST_F(ClassObject, AModuleIsLockedWhileAnyInstanceOfItsClassLives) {
  define("Base").module = &module;
  define("Sub", {"Base"}).module = &module;
  for (bool const subFirst : {true, false}) {
    ZELInterfacePtr first = make(subFirst ? "Sub" : "Base");
    ZELInterfacePtr second = make(subFirst ? "Base" : "Sub");
    EXPECT_EQ(module.locks, 2);
    first.release();
    EXPECT_EQ(module.locks, subFirst ? 1 : 2);
    second.release();
    EXPECT_EQ(module.locks, 0);
  }
}

TEST_F(ClassObject, ASuperclassThatIsNamedTwiceCanStillBeCleared) {
  define("Base").module = &module;
  define("Sub", {"Base", "Base"});
  EXPECT_THAT(namesIn(get("Sub").getSuperclasses()), ElementsAre("Base"));
  EXPECT_EQ(module.locks, 1);
  ZELClass::removeGlobalClass("Base");
  EXPECT_TRUE(exists("Base"));

  ZELClass::removeGlobalClass("Sub");
  ZELClass::removeGlobalClass("Base");
  EXPECT_FALSE(exists("Base"));
  EXPECT_EQ(module.locks, 0);
}

TEST_F(ClassObject, ADiscardedClassLastsAsLongAsItsInstancesAndItsSubclassesOnes) {
  host.writeClass("Base",
                  "class Base < handle\nproperty p = 7\n"
                  "property One [Constant] = keep()\nproperty Two [Constant] = fail()");
  define("Sub", {"Base"}).onDeletion = logging("Sub deleted");
  Value kept;
  host.writeFunction("keep", [&]() -> Value {
    kept = host.value("Sub");
    return 1;
  });
  host.writeFunction("fail", []() -> Value { standin::raiseError("test:fail", "No."); });

  ZELInterfacePtr const metaClass = ZELClass::getClassInterface("Base");
  EXPECT_EQ(zeliToClass(metaClass)->checkClass(false), nullptr);
  ASSERT_TRUE(kept.hasValue());
  EXPECT_FALSE(exists("Sub"));
  ZELInterfacePtr object = omGetArrayElement(kept.array(), 0);
  EXPECT_TRUE(object->getClass()->isSubclass("Base"));
  EXPECT_THAT(log, IsEmpty());

  object.release();
  kept = {};
  EXPECT_THAT(log, ElementsAre("Sub deleted"));
  EXPECT_TRUE(metaClass->isDestroyed());
}

TEST_F(ClassObject, ADiscardedClassLetsGoOfTheInstancesInItsConstants) {
  host.writeClass("Base",
                  "class Base < handle\n"
                  "property One [Constant] = Sub()\nproperty Two [Constant] = fail()");
  define("Sub", {"Base"}).onDeletion = logging("Sub deleted");
  host.writeFunction("fail", []() -> Value { standin::raiseError("test:fail", "No."); });
  EXPECT_THAT([] { get("Base").checkClass(true); },
              Raises("VELKOR:class:IllegalInitialValue", testing::HasSubstr("'Two'")));
  EXPECT_THAT(log, ElementsAre("Sub deleted"));
}

TEST_F(ClassObject, InstancesThatOnlyTheClassHoldsDoNotKeepIt) {
  host.writeClass("Unit", "class Unit\nproperty Some [Constant] = {1, {Unit(), Unit()}}");
  host.writeClass("Color", "class Color [Enumeration]\nenum Red\nenum Green");
  ZELInterfacePtr const unit = ZELClass::getClassInterface("Unit");
  ZELInterfacePtr const color = ZELClass::getClassInterface("Color");
  {
    Value const some = host.evaluate("Unit.Some"), red = host.evaluate("Color.Red");
    host.clearClasses();
    EXPECT_FALSE(unit->isDestroyed());
    EXPECT_FALSE(color->isDestroyed());
    EXPECT_EQ(host.value("char", red).text(), "Red");
  }
  host.clearClasses();
  EXPECT_TRUE(unit->isDestroyed());
  EXPECT_TRUE(color->isDestroyed());
}

TEST_F(ClassObject, IsDeclaredToTheDispatcherAndWithdrawnAgain) {
  host.writeClass("X", "class X");
  host.writeClass("Base", "class Base");
  host.writeClass("Sub", "class Sub [InferiorClasses={?X}] < Base");
  get("Sub").checkClass(true);

  Mobject_system& system = *droGetObjectSystem();
  int const sub = system.findClassID("Sub");
  EXPECT_TRUE(system.isOpaqueClass(sub));
  EXPECT_THAT(system.getSuperclasses(sub), ElementsAre(system.findClassID("Base")));
  EXPECT_TRUE(system.isSuperior(sub, system.findClassID("X")));

  ZELClass::removeGlobalClass("Sub");
  EXPECT_FALSE(system.isOpaqueClass(sub));
  EXPECT_TRUE(system.isOpaqueClass(system.findClassID("Base")));
}

TEST_F(ClassObject, ForgetsAnObjectSystemThatGoesFirstOrThatRefusedIt) {
  define("Known");
  define("object");  // The name of a type of the dispatcher's own.
  {
    Mdispatcher dispatcher;
    ScopedValue const main(Mdispatcher::pDMain, &dispatcher);
    Mobject_system* const system = droMakeDefaultObjectSystem();
    dispatcher.set_object_system(system);
    system->attachDispatcher(&dispatcher);

    get("Known").isSealed();
    EXPECT_TRUE(system->isOpaqueClass(system->findClassID("Known")));
    EXPECT_THAT([] { get("object").isSealed(); }, Raises("VELKOR:dispatcher:InvalidObjtagReuse"));

    system->detachDispatcher();
    dispatcher.set_object_system(nullptr);
    droFreeDefaultObjectSystem(system);
  }
  EXPECT_TRUE(host.value("Known").isa("handle"));
  for (char const* const name : {"Known", "object"}) {
    ZELClass::removeGlobalClass(name);
    EXPECT_FALSE(exists(name));
  }
}

template <Literal metaClass>
struct DescribedBy : ClassInfo, ZELUseCustomMetaData {
  ZELNameID getMetaClassClassID() const override { return metaClass.text; }
};

struct MetaClassInfo : ClassInfo, ZELCustomMetaClass {
  void validateClass(ZELClass* cls) override { validated.emplace_back(cls->getName().c_str()); }
  ZELNameID getMetaPropertyClassID() const override { return propertyClass; }
  Names validated;
  char const* propertyClass = "meta.property";
};

TEST_F(ClassObject, ACustomMetaClassIsInheritedAndLockedByItsUsers) {
  MetaClassInfo& meta = define<MetaClassInfo>("Meta");
  define<DescribedBy<"Meta">>("User");
  define("Heir", {"User"});
  get("Heir").checkClass(true);
  EXPECT_THAT(meta.validated, ElementsAre("User", "Heir"));

  define<DescribedBy<"meta.class">>("Rival", {"User"});
  EXPECT_THAT([] { get("Rival").checkClass(true); },
              Raises("VELKOR:class:MultipleCustomMetaClasses"));
  define<DescribedBy<"Nowhere">>("Lost");
  EXPECT_THAT(
      [] { get("Lost").checkClass(true); },
      Raises("VELKOR:class:UndefinedCustomMetaClass", "The meta-class 'Nowhere' cannot be found."));
  meta.propertyClass = "Nowhere";
  define("Propertied", {"User"},
         [](ZELClass& cls) { cls.addProperty(ZELGenericProp::createNewGenericProp("p", "any")); });
  EXPECT_THAT(
      [] { get("Propertied").checkClass(true); },
      Raises("VELKOR:class:UndefinedCustomMetaClass", "The meta-class 'Meta' cannot be found."));
  meta.propertyClass = "meta.method";
  define("Misdescribed", {"User"},
         [](ZELClass& cls) { cls.addProperty(ZELGenericProp::createNewGenericProp("p", "any")); });
  EXPECT_THAT([] { get("Misdescribed").checkClass(true); },
              Raises("VELKOR:class:UndefinedCustomMetaClass"));

  ZELClass::removeGlobalClass("Heir");
  EXPECT_TRUE(get("Meta").isLocked());
  ZELClass::removeGlobalClass("User");
  EXPECT_FALSE(get("Meta").isLocked());
}

// Whoever caught the failure kept the class; it is never complete, and no cycle.
TEST_F(ClassObject, AClassThatFailedButWasKeptIsNeitherSuperclassNorMetaClass) {
  define<MetaClassInfo>("KeptBroken", {"NoSuchBase"});
  EXPECT_THAT([] { get("KeptBroken").getSuperclasses(); },
              Raises("VELKOR:class:InvalidSuperClass"));
  define("OnKeptBroken", {"KeptBroken"});
  EXPECT_THAT([] { make("OnKeptBroken"); },
              Raises("VELKOR:class:InvalidSuperClass", HasSubstr("'KeptBroken'")));
  define<DescribedBy<"KeptBroken">>("DescribedByKeptBroken");
  EXPECT_THAT([] { get("DescribedByKeptBroken").checkClass(true); },
              Raises("VELKOR:class:UndefinedCustomMetaClass",
                     "The meta-class 'KeptBroken' cannot be found."));
}

TEST_F(ClassObject, ConvertsJustTheArraysThatWouldBeSaved) {
  host.writeClass("Record",
                  "class Record < handle\nproperty a = 1\nproperty b = 'text'\n"
                  "property t [Transient] = 3");
  Value const record = host.value("Record");
  ZELInterfacePtr object = omGetArrayElement(record.array(), 0);
  omConvertSavedArrayPropertyValues(object, [](qvArray* old) {
    return qvIsChar(old) ? old : qvCreateDoubleScalar(10 * qvGetScalar(old));
  });
  EXPECT_EQ(record.get("a").scalar(), 10);
  EXPECT_EQ(record.get("b").text(), "text");
  EXPECT_EQ(record.get("t").scalar(), 3);
}

// A Constant belongs to the class, and an abstract definition stores nothing.
TEST_F(ClassObject, ConvertsNeitherTheClassesConstantsNorAbstractDefinitions) {
  static int nulls = 0;
  auto const tenfold = [](qvArray* old) {
    if (!old) return ++nulls, old;
    return qvCreateDoubleScalar(10 * qvGetScalar(old));
  };
  host.writeClass("CvRec", "class CvRec < handle\nproperty a = 1\nproperty c [Constant] = 5");
  for (int round = 0; round < 2; ++round) {
    Value const record = host.value("CvRec");
    ZELInterfacePtr object = omGetArrayElement(record.array(), 0);
    omConvertSavedArrayPropertyValues(object, tenfold);
    EXPECT_EQ(record.get("a").scalar(), 10);
    EXPECT_EQ(record.get("c").scalar(), 5);
  }
  EXPECT_EQ(host.evaluate("CvRec.c").scalar(), 5);

  host.writeClass("CvIdea", "class CvIdea < handle\nproperty p [Abstract]");
  host.writeClass("CvThing", "class CvThing < handle\nproperty p = 7");
  host.writeClass("CvNode", "class CvNode < CvIdea & CvThing");
  Value const node = host.value("CvNode");
  ZELInterfacePtr object = omGetArrayElement(node.array(), 0);
  omConvertSavedArrayPropertyValues(object, tenfold);
  EXPECT_EQ(nulls, 0);
  EXPECT_EQ(node.get("p").scalar(), 70);
}

}  // namespace
}  // namespace scripted
