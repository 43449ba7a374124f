#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <standin/embedding/host.hpp>
#include <standin/qv/control.hpp>
#include <tests/support/native_class.hpp>
#include <tests/support/native_package.hpp>
#include <tests/support/raises.hpp>
#include <zelo/core/generic.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo::test {
namespace {

using standin::Value;
using testing::ElementsAre;
using testing::IsEmpty;

template <class T>
std::vector<std::string> textsOf(Enumeration<T> const& enumeration) {
  std::vector<std::string> texts;
  for (T const& text : enumeration) texts.push_back(text.c_str());
  return texts;
}

Value arrayOf(ZELInterfacePtr const& object) { return Value::adopt(omCreateZELOScalar(object)); }

TEST(GenericClass, NeedsItsPackageAndIsPopulatedOnceAtTheFirstQuery) {
  EXPECT_THAT([] { NativeClass("geo.Point"); },
              Raises("VELKOR:class:NotOnPath",
                     "The parent directory of class 'geo.Point' must be on VELKOR's search path."));

  NativePackage geo("geo");
  int populations = 0;
  NativeClass point("geo.Point");
  point.populate([&](ZELClass&) { ++populations; });
  EXPECT_STREQ(point.info().getName(), "Point");
  EXPECT_EQ(point.cls().getName(), ZELNameID("geo.Point"));
  EXPECT_EQ(populations, 0);

  EXPECT_THAT(textsOf(point.cls().getSuperclasses()), ElementsAre("handle"));
  point.make();
  EXPECT_EQ(populations, 1);
}

TEST(GenericClass, ANameWithAnEmptyPackagePartIsKeptWhole) {
  std::optional<NativeClass> dotted(std::in_place, ".ProbeDotted");
  EXPECT_STREQ(dotted->info().getName(), ".ProbeDotted");
  ZELClass* const cls = ZELClass::getClass(".ProbeDotted");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->getName(), ZELNameID(".ProbeDotted"));
  EXPECT_EQ(ZELClass::getClass("ProbeDotted"), nullptr);

  dotted.reset();
  EXPECT_EQ(ZELClass::getClass(".ProbeDotted"), nullptr);
}

// No lookup could find a class that such a name leaves without a name of its own.
TEST(GenericClass, ANameWithNothingAfterItsLastDotNamesNoClass) {
  NativePackage const trail("hthTrail");
  for (char const* name : {"hthTrail.", ""}) {
    std::string const refusal = std::string("The parent directory of class '") + name +
                                "' must be on VELKOR's search path.";
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_THAT([&] { NativeClass{name}; }, Raises("VELKOR:class:NotOnPath", refusal)) << name;
    }
  }
  EXPECT_FALSE(trail->getClasses().hasMoreElements());
}

TEST(GenericClass, LeavesPropertiesOfOtherKindsAlone) {
  struct Answer : ZELPropT {
    Answer()
        : ZELPropT("MixedKinds", "Answer", ZELDataTypePtr("double scalar"), MemberAccess::Public,
                   MemberAccess::Public, kUsualFlags, nullptr) {}
    ZELValue getValue(ZELInterface*) override { return 42.0; }
    void setValue(ZELInterface*, ZELValue) override {}
    void releaseValue(ZELInterface*, ZELValue) override {}
  };
  NativeClass mixed("MixedKinds");
  mixed.property("Before", "string")
      .populate([](ZELClass& cls) { cls.addProperty(new Answer); })
      .property("After", "string");

  ZELInterfacePtr const object = mixed.make();
  setProperty(object, "Before", "one");
  setProperty(object, "After", "two");
  EXPECT_EQ(getProperty(object, "Answer").as<double>(), 42.0);
  EXPECT_STREQ(getProperty(object, "Before").as<char const*>(), "one");
  EXPECT_STREQ(getProperty(object, "After").as<char const*>(), "two");
}

TEST(GenericProperty, LetsGoOfEveryDefaultThatItWasGiven) {
  auto const holdArrays = [] {
    NativeClass held("HeldArrays");
    held.property("Default", "any", [](ZELGenericProp& property) {
      property.setFactoryDefault(Value(1).array());
      property.setFactoryDefault(Value(2).array());
    });
    held.make();
    return standin::liveArrayCount();
  };
  holdArrays();  // The first class starts the system, which keeps arrays of its own.
  std::size_t const before = standin::liveArrayCount();
  EXPECT_GT(holdArrays(), before);
  EXPECT_EQ(standin::liveArrayCount(), before);
}

TEST(GenericProperty, StoresEachKindOfValueInItsOwnWidth) {
  struct Case {
    char const* type;
    ZELValue written, read;
  };
  Case const cases[] = {
      {"logical scalar", 2, 1},
      {"int8 scalar", 0x1FF, -1},
      {"int16 scalar", 0x18000, -0x8000},
      {"int32 scalar", 0x1'0000'0007, 7},
      {"int64 scalar", INT64_MIN, INT64_MIN},
      {"single scalar", 0.1, 0.1f},
      {"double scalar", 0.1, 0.1},
  };
  NativeClass widths("SlotWidths");
  for (Case const& c : cases) widths.property(c.type, c.type);
  ZELInterfacePtr const object = widths.make();

  auto const infoOf = [&](Case const& c) { return zeliToProp(object->getProperty(c.type)); };
  for (Case const& c : cases) infoOf(c)->setValue(object, c.written);
  for (Case const& c : cases) {
    EXPECT_EQ(infoOf(c)->getValue(object).as<std::int64_t>(), c.read.as<std::int64_t>()) << c.type;
  }
}

// Where only the object's own class has data, its block lives in the object's allocation;
// otherwise each class of the hierarchy keeps a block of its own. Either way each object keeps its
// values, and lets go of them when it goes.
TEST(GenericClass, KeepsEachObjectsValuesWhereverItsBlockLives) {
  NativeClass base("BlockBase");
  base.property("Held", "any").property("Size", "double scalar");
  NativeClass plain("BlockPlain");
  plain.property("Held", "any").property("Size", "double scalar");
  NativeClass value("BlockValue");
  value.property("Held", "any").property("Size", "double scalar");
  value.info().setHandle(false);
  NativeClass inherited("BlockInherited");
  inherited.superclass("BlockBase");
  NativeClass extended("BlockExtended");
  extended.superclass("BlockBase").property("Extra", "any");

  for (NativeClass const* cls : {&plain, &value, &inherited, &extended}) {
    SCOPED_TRACE(cls->name().c_str());
    std::size_t const before = standin::liveArrayCount();
    {
      ZELInterfacePtr const first = cls->make();
      ZELInterfacePtr const second = cls->make();
      setProperty(first, "Held", Value(1.0).array());
      setProperty(second, "Held", Value("two").array());
      setProperty(first, "Size", 3.0);
      EXPECT_GT(standin::liveArrayCount(), before);
      EXPECT_EQ(qvGetScalar(getProperty(first, "Held").as<qvArray*>()), 1.0);
      EXPECT_EQ(Value::share(getProperty(second, "Held").as<qvArray*>()).text(), "two");
      EXPECT_EQ(getProperty(first, "Size").as<double>(), 3.0);
      EXPECT_EQ(getProperty(second, "Size").as<double>(), 0.0);
    }
    EXPECT_EQ(standin::liveArrayCount(), before);
  }
}

// An object has a data word for each class with data that its class had when it was made.
TEST(GenericClass, GainsASuperclassWithDataOnlyWhileItHasNoObjectsOfItsOwn) {
  NativeClass extra("GrowExtra");
  extra.property("E", "double scalar");
  NativeClass base("GrowBase");
  base.property("B", "double scalar");

  for (bool const withBase : {false, true}) {
    SCOPED_TRACE(withBase ? "with a superclass" : "alone");
    NativeClass cls("GrowHost");
    if (withBase) cls.superclass("GrowBase");
    cls.property("T", "double scalar");
    NativeClass sub("GrowSub");
    sub.superclass("GrowHost");
    ZELInterfacePtr object = cls.make();
    setProperty(object, "T", 2.0);

    EXPECT_THAT([&] { cls.cls().addSuperclass("GrowExtra"); },
                Raises("VELKOR:dispatcher:objectParentCount",
                       "Cannot change the number of parents of class 'GrowHost' without first "
                       "typing 'clear classes'."));
    EXPECT_FALSE(cls.cls().isSubclass("GrowExtra"));
    EXPECT_EQ(getProperty(object, "T").as<double>(), 2.0);
    object.release();

    // Objects of a subclass keep the ancestry that it took, and do not stand in the way.
    ZELInterfacePtr const ofSubclass = sub.make();
    ZELInterfacePtr const unfinished = cls.cls().createInstance();
    cls.cls().addSuperclass("GrowExtra");
    EXPECT_TRUE(cls.cls().isSubclass("GrowExtra"));
    EXPECT_THAT([&] { cls.cls().addInstance(unfinished); },
                Raises("VELKOR:dispatcher:objectParentCount"));
    cls.cls().rebuildMemberTables();
    ZELInterfacePtr const grown = cls.make();
    setProperty(grown, "T", 3.0);
    setProperty(grown, "E", 4.0);
    EXPECT_EQ(getProperty(grown, "T").as<double>(), 3.0);
    EXPECT_EQ(getProperty(grown, "E").as<double>(), 4.0);
    setProperty(ofSubclass, "T", 5.0);
    EXPECT_EQ(getProperty(ofSubclass, "T").as<double>(), 5.0);
  }
}

TEST(GenericProperty, AStaticOneStartsWithItsLastDefaultAndCannotBeSet) {
  NativeClass constants("GenericConstants");
  constants.property("Unit", "string", [](ZELGenericProp& unit) {
    unit.setStatic(true);
    unit.setFactoryDefault("inch");
    unit.setFactoryDefault("metre");
  });
  ZELInterfacePtr const object = constants.make();

  EXPECT_STREQ(getProperty(object, "Unit").as<char const*>(), "metre");
  EXPECT_FALSE(zeliToProp(object->getProperty("Unit"))->isCopyAllowed());
  EXPECT_THAT([&] { setProperty(object, "Unit", "foot", constants.client()); },
              Raises("VELKOR:class:SetProhibited"));
}

TEST(GenericProperty, ReportsATypeThatIsUnknownOrMissing) {
  std::unique_ptr<ZELGenericProp> const unknown(
      ZELGenericProp::createNewGenericProp("P", "Nowhere scalar"));
  auto const invalid =
      Raises("VELKOR:class:InvalidType", "'Nowhere scalar' is not a valid class name.");
  EXPECT_THAT([&] { unknown->getDataType(); }, invalid);
  EXPECT_THAT([&] { unknown->setFactoryDefault(0); }, invalid);

  std::unique_ptr<ZELGenericProp> const typeless(ZELGenericProp::createNewGenericProp("P", {}));
  EXPECT_THAT([&] { typeless->getDataType(); },
              Raises("VELKOR:class:MissingType", "Invalid or missing class for property 'P'."));
}

TEST(GenericProperty, FollowsTheClassOfItsTypeWhenThatIsDefinedAnew) {
  standin::Host host;
  NativeClass holder("PartHolder");
  holder.property("Part", "ReplacedPart");
  for (int round = 0; round < 3; ++round) {
    int deletions = 0;
    NativeClass part("ReplacedPart");
    part.onDelete([&](ZELInterface&) { ++deletions; });
    {
      Value object = arrayOf(holder.make());
      object.set("Part", arrayOf(part.make()));
      EXPECT_EQ(object.get("Part").className(), "ReplacedPart");
      EXPECT_EQ(zeliToProp(holder.cls().getProperty("Part"))->getDataType().get(),
                ZELDataTypePtr("ReplacedPart").get());
    }
    EXPECT_EQ(deletions, 1);
  }
}

TEST(GenericProperty, YieldsOnlyArraysThatCanHoldOthers) {
  NativeClass box("ArrayBox");
  box.property("Content");
  ZELInterfacePtr const object = box.make();
  auto const yields = [&](Value const& content) {
    setProperty(object, "Content", content.array());
    return zeliToProp(object->getProperty("Content"))
        ->getVKArrays(box.client(), object)
        .hasMoreElements();
  };
  EXPECT_TRUE(yields(Value::cell({1})));
  for (Value const& plain : {Value(1), Value(true), Value("text")}) EXPECT_FALSE(yields(plain));
}

class DynamicProperty : public testing::Test {
 protected:
  DynamicProperty() {
    host.writeClass("Extensible", "class Extensible < dynamicprops");
    object = host.value("Extensible");
    property = host.value("addprop", object, "x");
  }

  standin::Host host;
  Value object;
  Value property;
};

TEST_F(DynamicProperty, ItsAccessMethodsReachTheStoredValue) {
  property.set("SetMethod",
               host.function([](Value self, Value x) { self.set("x", 2 * x.scalar()); }));
  property.set("GetMethod", host.function([](Value self) { return self.get("x").scalar() + 1; }));
  object.set("x", 10);
  EXPECT_EQ(object.get("x").scalar(), 21);

  property.set("GetMethod", host.function([](Value) { standin::raiseError("test:get", "no"); }));
  EXPECT_THAT([&] { object.get("x"); }, Raises("test:get"));
}

TEST_F(DynamicProperty, ItsGetMethodMayReplaceItselfOrDeleteTheProperty) {
  property.set("GetMethod", host.function([&](Value) {
    property.set("GetMethod", host.function([&](Value) {
      host.call("delete", property);
      return 2;
    }));
    return 1;
  }));
  EXPECT_EQ(object.get("x").scalar(), 1);
  EXPECT_THAT([&] { object.get("x"); }, Raises("VELKOR:class:InvalidHandle"));
  EXPECT_TRUE(host.value("findprop", object, "x").isEmpty());
}

TEST_F(DynamicProperty, ACycleThroughItsValueIsFreedWhateverItsAttributesBecome) {
  host.writeClass("Echo", "class Echo\nproperty Next");
  host.value("Echo");
  auto const liveObjects = [&] { return host.queryFeature("zelocount").scalar(); };
  for (char const* const attribute : {"Dependent", "Constant"}) {
    for (bool const throughValueObject : {false, true}) {
      SCOPED_TRACE(testing::Message() << attribute << (throughValueObject ? " via Echo" : ""));
      double const before = liveObjects();
      {
        Value extensible = host.value("Extensible");
        Value self = extensible;
        if (throughValueObject) {
          self = host.value("Echo");
          self.set("Next", extensible);
        }
        Value attributes = host.value("addprop", extensible, "Self");
        extensible.set("Self", self);
        attributes.set(attribute, true);
      }
      EXPECT_EQ(liveObjects(), before);
    }
  }
}

TEST(GenericEnum, KeepsACopyOfItsValue) {
  std::unique_ptr<ZELGenericEnum> const member(ZELGenericEnum::createNewGenericEnum("Red"));
  member->setValue(Value(1).array());
  member->setValue(Value(2).array());
  EXPECT_EQ(qvGetScalar(member->getValue()), 2);
  member->setValue(nullptr);
  EXPECT_EQ(member->getValue(), nullptr);
}

TEST(GenericMembers, StartVisibleAndPublicAndAMethodOwnsItsParts) {
  std::unique_ptr<ZELGenericEvent> const event(
      ZELGenericEvent::createNewGenericEvent("Moved", "event.EventData"));
  EXPECT_TRUE(event->isVisible());
  EXPECT_EQ(event->getNotifyAccess(), MemberAccess::Public);
  EXPECT_EQ(event->getListenAccess(), MemberAccess::Public);
  EXPECT_EQ(event->getEventDataClassID(), ZELNameID("event.EventData"));
  EXPECT_EQ(event->getDescription(), nullptr);

  struct Body : ZELMethodImpl {
    explicit Body(int& destroyed) : destroyed(destroyed) {}
    ~Body() override { ++destroyed; }
    void invoke(ZELClient const*, int* nlhs, qvArray**, int nrhs, qvArray const**) override {
      *nlhs = nrhs + 1;
    }
    int& destroyed;
  };
  int destroyed = 0;
  std::unique_ptr<ZELGenericMethod> method(ZELGenericMethod::createNewGenericMethod(
      "move", ZELMethodSignature::createMethodSignature(), new Body(destroyed)));
  EXPECT_TRUE(method->isVisible());
  EXPECT_EQ(method->getMemberAccess(), MemberAccess::Public);
  EXPECT_FALSE(method->isStatic() || method->isAbstract() || method->isSealed() ||
               method->isFirstArgDispatch() || method->doesMethodOverrideAllSignatures());
  EXPECT_TRUE(method->isLocked());
  int nlhs = 0;
  method->invoke(nullptr, &nlhs, nullptr, 2, nullptr);
  EXPECT_EQ(nlhs, 3);
  method.reset();
  EXPECT_EQ(destroyed, 1);
}

using Signature = std::unique_ptr<ZELMethodSignature>;

Signature signatureOf(std::vector<char const*> const& inputs,
                      std::vector<char const*> const& outputs) {
  Signature signature(ZELMethodSignature::createMethodSignature());
  for (char const* const type : inputs) signature->addInput(type);
  for (char const* const type : outputs) signature->addOutput(type);
  return signature;
}

TEST(MethodSignature, NumbersUnnamedArgumentsAndRepeatsTheLastOfAVariableList) {
  Signature const signature = signatureOf({}, {"any", "cell"});
  EXPECT_THAT(textsOf(signature->getInputNames()), IsEmpty());
  signature->addNamedInput("handle scalar", "object");
  signature->addInput("string");
  signature->setNumOptionalInputs(1);
  EXPECT_THAT(textsOf(signature->getInputNames()), ElementsAre("object", "rhs1"));
  EXPECT_THAT(textsOf(signature->getOutputNames()), ElementsAre("lhs0", "lhs1"));
  EXPECT_EQ(signature->getMinNumInputs(), 1);

  signature->setVarargin();
  EXPECT_EQ(signature->getInputType(7), ZELNameID("string"));
  EXPECT_TRUE(signature->getOutputType(7).isNULL());
}

TEST(MethodSignature, EqualityIsByTypesAndVariableLists) {
  Signature const signature = signatureOf({"double"}, {"cell"});
  Signature const renamed = signatureOf({}, {"cell"});
  renamed->addNamedInput("double", "x");
  renamed->setNumOptionalInputs(1);
  EXPECT_TRUE(signature->isEqual(renamed.get()));

  renamed->setVarargout();
  EXPECT_FALSE(signature->isEqual(renamed.get()));
  EXPECT_FALSE(signature->isEqual(signatureOf({"single"}, {"cell"}).get()));
  EXPECT_FALSE(signature->isEqual(signatureOf({"double"}, {"struct"}).get()));
  EXPECT_FALSE(signature->isEqual(signatureOf({"double", "double"}, {"cell"}).get()));
  EXPECT_FALSE(signature->isEqual(nullptr));
}

}  // namespace
}  // namespace zelo::test
