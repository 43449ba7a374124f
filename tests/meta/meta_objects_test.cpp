#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <standin/embedding/host.hpp>
#include <tests/support/native_class.hpp>
#include <tests/support/raises.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo::test {
namespace {

using standin::Value;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Not;

Value arrayOf(ZELInterfacePtr const& object) { return Value::adopt(omCreateZELOScalar(object)); }
ZELInterfacePtr objectOf(Value const& array) { return omGetArrayElement(array.array(), 0); }

std::vector<std::string> namesIn(Value const& metaObjects) {
  std::vector<std::string> names;
  for (Value const& metaObject : metaObjects.cells())
    names.push_back(metaObject.get("Name").text());
  return names;
}

Value named(Value const& metaObjects, std::string const& name) {
  for (Value const& metaObject : metaObjects.cells()) {
    if (metaObject.get("Name").text() == name) return metaObject;
  }
  standin::raiseError("test:notListed", name);
}

class Meta : public testing::Test {
 protected:
  Value metaClass(char const* name) { return host.value("meta.class.fromName", name); }
  Value metaPackage(char const* name) { return host.value("meta.package.fromName", name); }
  Value member(char const* cls, char const* list, char const* name) {
    return named(metaClass(cls).get(list), name);
  }
  bool survivesDeletion(Value const& metaObject) {
    objectOf(metaObject)->destroy(ZELGetPublicClient());
    return !objectOf(metaObject)->isDestroyed();
  }

  standin::Host host;
};

using MetaClass = Meta;
using MetaProperty = Meta;
using MetaMember = Meta;
using MetaPackage = Meta;

TEST_F(MetaClass, DescribesItself) {
  Value const self = metaClass("meta.class");
  EXPECT_EQ(self.get("Name").text(), "meta.class");
  EXPECT_EQ(self.get("ContainingPackage").get("Name").text(), "meta");
  EXPECT_THAT(namesIn(self.get("SuperClasses")), ElementsAre("handle"));
  EXPECT_THAT(self.get("Properties").size(), ElementsAre(13, 1));
  EXPECT_THAT(namesIn(self.get("Properties")),
              ElementsAre("Name", "Description", "DetailedDescription", "Hidden", "Sealed",
                          "ConstructOnLoad", "InferiorClasses", "Properties", "Methods", "Events",
                          "EnumeratedValues", "SuperClasses", "ContainingPackage"));
  EXPECT_THAT(namesIn(self.get("Events")),
              ElementsAre("InstanceCreated", "InstanceDestroyed", "ObjectBeingDestroyed"));

  Value const none = metaClass("nope");
  EXPECT_EQ(none.className(), "meta.class");
  EXPECT_THAT(none.size(), ElementsAre(0, 0));
}

TEST_F(MetaClass, ListsTheMembersInForceEvenOfAClassThatWasNeverUsed) {
  NativeClass base("ListedBase"), derived("ListedDerived");
  base.property("Inherited").property("Redefined", "any", [](auto& p) { p.setAbstract(true); });
  derived.superclass("ListedBase")
      .property("Redefined")
      .property("Secret", "any", [](auto& p) { p.setVisible(false); })
      .method("own", {"ListedDerived"}, {}, {});

  Value const described = named(host.value("meta.class.getAllClasses"), "ListedDerived");
  EXPECT_THAT(namesIn(described.get("Properties")),
              ElementsAre("Redefined", "Secret", "Inherited"));
  EXPECT_THAT(namesIn(described.get("Methods")), IsSupersetOf({"own", "isvalid"}));
  EXPECT_THAT(namesIn(described.get("Methods")), Not(Contains("disp")));
  EXPECT_TRUE(described.get("ContainingPackage").isEmpty());
  EXPECT_THAT(namesIn(host.value("meta.class.getAllClasses")), Not(Contains("meta.class")));
}

TEST_F(MetaClass, AttributesCanBeWrittenOnlyUntilTheClassIsFinalised) {
  NativeClass open("OpenClass");
  Value described = arrayOf(ZELClass::getClassInterface("OpenClass"));
  described.set("Description", "still open");
  described.set("Sealed", true);
  EXPECT_TRUE(open.cls().isSealed());
  EXPECT_EQ(described.get("Description").text(), "still open");

  EXPECT_THAT([&] { described.set("Hidden", true); },
              Raises("VELKOR:class:SetProhibited",
                     "Setting the 'Hidden' property of the 'meta.class' class is not allowed."));
  EXPECT_FALSE(described.get("Hidden").isTrue());
}

TEST_F(MetaClass, InferiorClassesTakesTheClassesInACellAndSkipsTheRest) {
  NativeClass superior("Superior"), first("InferiorOne"), second("InferiorTwo");
  ZELInterfacePtr const described = ZELClass::getClassInterface("Superior");
  ZELClient const insider("meta.class");
  auto const write = [&](Value const& value) {
    setProperty(described, "InferiorClasses", value.array(), &insider);
  };

  write(Value::cell({metaClass("InferiorOne"), 5, metaClass("nope"), metaClass("InferiorTwo")}));
  EXPECT_THAT(namesIn(arrayOf(described).get("InferiorClasses")),
              ElementsAre("InferiorOne", "InferiorTwo"));
  EXPECT_THAT([&] { write(true); },
              Raises("VELKOR:class:RequireClass", "Parameter must be 'cell'."));
}

TEST_F(MetaClass, ComparesByAncestryElementByElement) {
  NativeClass base("OrderBase"), derived("OrderDerived"), other("OrderOther");
  derived.superclass("OrderBase");
  Value const d = metaClass("OrderDerived");
  Value const all = host.value("horzcat", metaClass("OrderBase"), d, metaClass("OrderOther"));

  struct Case {
    char const* method;
    std::vector<double> scalarFirst, scalarSecond;
  };
  for (Case const& c : {Case{"eq", {0, 1, 0}, {0, 1, 0}}, Case{"ne", {1, 0, 1}, {1, 0, 1}},
                        Case{"lt", {1, 0, 0}, {0, 0, 0}}, Case{"le", {1, 1, 0}, {0, 1, 0}},
                        Case{"gt", {0, 0, 0}, {1, 0, 0}}, Case{"ge", {0, 1, 0}, {1, 1, 0}}}) {
    EXPECT_EQ(host.value(c.method, d, all).numbers(), c.scalarFirst) << c.method;
    EXPECT_EQ(host.value(c.method, all, d).numbers(), c.scalarSecond) << c.method;
  }

  Value const none = metaClass("nope");
  EXPECT_THAT(host.value("eq", none, none).size(), ElementsAre(0, 0));
  EXPECT_THAT([&] { host.value("eq", d, none); }, Raises("VELKOR:sizeMismatch"));
  EXPECT_THAT([&] { host.value("eq", all, host.value("vertcat", d, d)); },
              Raises("VELKOR:sizeMismatch"));

  ZELClass::removeGlobalClass("OrderOther");
  EXPECT_THAT(host.value("eq", all, all).numbers(), ElementsAre(1, 1, 0));
  EXPECT_THAT(host.value("ne", all, d).numbers(), ElementsAre(1, 0, 0));
}

TEST_F(MetaClass, ComparesOnlyClassesAsItsSignatureSays) {
  Value const eq = member("meta.class", "Methods", "eq");
  auto const texts = [](Value const& cell) {
    std::vector<std::string> all;
    for (Value const& text : cell.cells()) all.push_back(text.text());
    return all;
  };
  EXPECT_THAT(texts(eq.get("InputTypes")), ElementsAre("meta.class", "meta.class"));
  EXPECT_THAT(texts(eq.get("OutputTypes")), ElementsAre("logical"));

  host.writeClass("ByOrder", "class ByOrder < handle\nproperty A");
  Value const cls = metaClass("ByOrder");
  qvOpaqueCallbacks const& table = qvGetCallbacks(cls.array());
  EXPECT_TRUE(table.isFirstArgDispatch(Value::adopt(table.findMethod(cls.array(), "eq")).array()));
  for (Value const& other : {Value(5), Value("text"), metaPackage("meta"),
                             member("ByOrder", "Properties", "A"), host.value("ByOrder")}) {
    for (char const* relation : {"eq", "ne", "lt", "gt", "le", "ge"}) {
      EXPECT_THAT([&] { host.value(relation, cls, other); },
                  Raises("VELKOR:class:RequireClass", "Parameter must be 'meta.class'."))
          << relation << " " << other;
    }
  }
  EXPECT_TRUE(host.value("eq", cls, metaClass("ByOrder")).isTrue());
}

TEST_F(MetaClass, CannotBeDeletedWhileLockedOrSubclassedOrInstantiated) {
  EXPECT_TRUE(survivesDeletion(metaClass("meta.event")));

  NativeClass base("VetoBase"), derived("VetoDerived");
  ZELInterfacePtr object = derived.superclass("VetoBase").make();
  EXPECT_TRUE(survivesDeletion(metaClass("VetoDerived")));
  object.release();
  EXPECT_TRUE(survivesDeletion(metaClass("VetoBase")));
  EXPECT_FALSE(survivesDeletion(metaClass("VetoDerived")));
  EXPECT_FALSE(survivesDeletion(metaClass("VetoBase")));
}

TEST_F(MetaClass, InstancesThatOnlyTheClassHoldsDoNotKeepIt) {
  host.writeClass("Season", "class Season [Enumeration]\nenum Summer\nenum Winter");
  Value held = host.evaluate("Season.Summer");
  EXPECT_TRUE(survivesDeletion(metaClass("Season")));
  EXPECT_TRUE(host.value("eq", held, host.evaluate("Season.Summer")).isTrue());

  held = {};
  EXPECT_FALSE(survivesDeletion(metaClass("Season")));
}

TEST_F(MetaClass, ItsMembersGoWithItAndOnlyWithIt) {
  host.writeClass("Doomed", R"(
    class Doomed < handle
    property P = 3
    event E
    method m(obj)
  )");
  standin::Values const members = {member("Doomed", "Properties", "P"),
                                   member("Doomed", "Events", "E"),
                                   member("Doomed", "Methods", "m")};
  for (Value const& each : members) EXPECT_TRUE(survivesDeletion(each));
  host.call("m", host.value("Doomed"));

  EXPECT_FALSE(survivesDeletion(metaClass("Doomed")));
  for (Value const& each : members) {
    EXPECT_THAT([&] { each.get("Name"); }, Raises("VELKOR:class:InvalidHandle"));
  }
  // The default is the class's, which is gone.
  EXPECT_THAT([&] { members[0].get("DefaultValue"); }, Raises("VELKOR:class:InvalidHandle"));
}

TEST_F(MetaMember, AnUnlockedMethodStaysWhileACallCanReachIt) {
  struct Unlocked final : NativeMethodInfo {
    explicit Unlocked(int& calls)
        : NativeMethodInfo(
              {.name = "tick", .isStatic = true},
              std::unique_ptr<ZELMethodSignature>(ZELMethodSignature::createMethodSignature())),
          calls(calls) {}
    bool isLocked() const override { return false; }
    void run(MethodCall const&) override { ++calls; }
    int& calls;
  };
  int calls = 0;
  NativeClass clock("UnlockedClock");
  clock.populate([&](ZELClass& cls) { cls.addMethod(new Unlocked(calls)); });

  NativeClass later("UnlockedLater");
  later.superclass("UnlockedClock");
  metaClass("UnlockedLater");
  Value const handle = host.handleTo("UnlockedClock.tick");

  // While a class lists it, a call can still reach it.
  EXPECT_TRUE(survivesDeletion(member("UnlockedClock", "Methods", "tick")));
  handle.invoke({});
  host.call("UnlockedLater.tick");
  EXPECT_EQ(calls, 2);
}

TEST_F(MetaProperty, ShowsTheAttributesThatItsClassFileSet) {
  std::vector<std::string> const flags = {"Dependent",     "Constant", "Abstract",
                                          "Transient",     "Hidden",   "GetObservable",
                                          "SetObservable", "AbortSet"};
  std::string text = "class Flagged < handle\nproperty Guarded [Access=protected]\n";
  for (std::string const& flag : flags) text += "property Is" + flag + " [" + flag + "]\n";
  host.writeClass("Flagged", text);

  for (std::string const& flag : flags) {
    Value const property = member("Flagged", "Properties", ("Is" + flag).c_str());
    for (std::string const& read : flags) {
      EXPECT_EQ(property.get(read).isTrue(), read == flag) << read << " of " << flag;
    }
  }
  Value const guarded = member("Flagged", "Properties", "Guarded");
  EXPECT_EQ(guarded.get("GetAccess").text(), "protected");
  EXPECT_EQ(guarded.get("SetAccess").text(), "protected");
  EXPECT_EQ(guarded.get("DefiningClass"), metaClass("Flagged"));
  EXPECT_TRUE(guarded.get("GetMethod").isEmpty());
  EXPECT_THAT([&] { guarded.get("Access"); }, Raises("VELKOR:class:GetProhibited"));
}

TEST_F(MetaProperty, GivesItsDefaultValueOrSaysWhyNot) {
  host.writeClass("units.Length", "class Length\nproperty Metres = 2");
  host.writeClass("Defaults", R"(
    class Defaults
    property Plain = 5
    property Typed : units.Length = units.Length()
    property Bare
    property Open [Abstract]
  )");
  auto const defaultOf = [&](char const* name) {
    return member("Defaults", "Properties", name).get("DefaultValue");
  };

  EXPECT_EQ(defaultOf("Plain").scalar(), 5);
  EXPECT_EQ(defaultOf("Typed").get("Metres").scalar(), 2);
  EXPECT_THAT([&] { defaultOf("Bare"); },
              Raises("VELKOR:class:NoDefaultDefined",
                     "No default value has been defined for property Bare."));
  EXPECT_THAT([&] { defaultOf("Open"); },
              Raises("VELKOR:class:NoDefaultPermitted",
                     "Property Open is abstract and therefore cannot have a default value."));
}

TEST_F(MetaMember, ADeprecatedAttributeWarnsBeforeItIsRefused) {
  NativeClass old("OldAttributes");
  old.property("P").method("m", {"OldAttributes"}, {}, {});
  struct Case {
    char const *list, *member, *attribute, *warning;
  };
  for (Case const& c : {Case{"Properties", "P", "Visible", "VELKOR:class:PropVisible"},
                        Case{"Properties", "P", "Static", "VELKOR:class:PropStatic"},
                        Case{"Properties", "P", "Sealed", "VELKOR:class:PropSealed"},
                        Case{"Methods", "m", "Visible", "VELKOR:class:MethodVisible"}}) {
    Value described = member("OldAttributes", c.list, c.member);
    described.get(c.attribute);
    EXPECT_THAT([&] { described.set(c.attribute, true); }, Raises("VELKOR:class:SetProhibited"));
    EXPECT_THAT(host.takeWarningIds(), ElementsAre(c.warning));
  }
}

TEST_F(MetaMember, MethodsEventsAndEnumeratedValuesShowWhatWasDeclared) {
  host.writeClass("Declared", R"(
    class Declared [Enumeration] < handle
    event Rang [NotifyAccess=protected, Hidden]
    enum Soft [Description='not loud']
    enum Loud
    method [w, h] = extent(scale : double scalar, unit) [Static, Sealed, Access=private]
    method rest(obj)
  )");

  Value const extent = member("Declared", "Methods", "extent");
  EXPECT_THAT(extent.get("InputNames").texts(), ElementsAre("scale", "unit"));
  EXPECT_THAT(extent.get("InputTypes").texts(), ElementsAre("double scalar", "any"));
  EXPECT_THAT(extent.get("OutputNames").texts(), ElementsAre("w", "h"));
  EXPECT_EQ(extent.get("Access").text(), "private");
  EXPECT_TRUE(extent.get("Static").isTrue() && extent.get("Sealed").isTrue());
  EXPECT_FALSE(extent.get("Abstract").isTrue() || extent.get("Hidden").isTrue());
  EXPECT_THAT(member("Declared", "Methods", "rest").get("OutputTypes").size(), ElementsAre(0, 1));

  Value const rang = member("Declared", "Events", "Rang");
  EXPECT_EQ(rang.get("NotifyAccess").text(), "protected");
  EXPECT_EQ(rang.get("ListenAccess").text(), "public");
  EXPECT_TRUE(rang.get("Hidden").isTrue());

  EXPECT_THAT(namesIn(metaClass("Declared").get("EnumeratedValues")), ElementsAre("Soft", "Loud"));
  EXPECT_EQ(member("Declared", "EnumeratedValues", "Soft").get("Description").text(), "not loud");
}

class MetaDynamicProperty : public Meta {
 protected:
  MetaDynamicProperty() {
    host.writeClass("Bag", "class Bag < dynamicprops");
    bag = host.value("Bag");
    x = host.value("addprop", bag, "x");
  }

  Value bag, x;
  ZELClient const insider{"meta.DynamicProperty"};
};

TEST_F(MetaDynamicProperty, StaysWritableHasNoDefaultAndLeavesItsObjectOnce) {
  EXPECT_THAT([&] { host.value("addprop", bag, "x"); },
              Raises("VELKOR:class:PropertyInUse", "'x' is already defined as a property."));
  EXPECT_THAT([&] { x.get("DefaultValue"); },
              Raises("VELKOR:class:NoDefaultPermitted",
                     "Property x is dynamic and therefore cannot have a default value."));
  EXPECT_TRUE(x.get("DefiningClass").isEmpty());

  x.set("Visible", false);
  EXPECT_TRUE(x.get("Hidden").isTrue());
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());
  x.set("SetAccess", "private");
  EXPECT_THAT([&] { bag.set("x", 1); }, Raises("VELKOR:class:SetProhibited"));

  int removals = 0;
  Value const listener =
      host.value("addlistener", bag, "PropertyRemoved", host.function([&] { ++removals; }));
  host.call("delete", x);
  EXPECT_EQ(removals, 1);
  EXPECT_TRUE(host.value("findprop", bag, "x").isEmpty());
}

TEST_F(MetaDynamicProperty, ABlankOneCanBeFilledInOrDropped) {
  ZELClass& cls = *ZELClass::getClass("meta.DynamicProperty");
  ZELInterfacePtr const blank = cls.createDefaultInstance();
  EXPECT_THAT([&] { getProperty(blank, "DynamicType_", &insider); },
              Raises("VELKOR:class:MissingType"));
  // Without a type it has no value to give or take, even with no access method to call.
  ZELPropInfo* const info = zeliToProp(blank);
  EXPECT_THAT([&] { info->getValue(nullptr); }, Raises("VELKOR:class:MissingType"));
  EXPECT_THAT([&] { info->setValue(nullptr, 0); }, Raises("VELKOR:class:MissingType"));

  ZELInterfacePtr const filled = cls.createDefaultInstance();
  setProperty(filled, "DynamicName_", "y", &insider);
  setProperty(filled, "DynamicType_", "string", &insider);
  setProperty(filled, "DynamicValue_", Value("text").array(), &insider);
  EXPECT_STREQ(zeliToProp(filled)->getName(), "y");
  EXPECT_STREQ(zeliToProp(filled)->getValue(nullptr).as<char const*>(), "text");

  // The text must not be mistaken for a value of the next type.
  setProperty(filled, "DynamicType_", "any", &insider);
  setProperty(filled, "DynamicValue_", Value(4).array(), &insider);
  EXPECT_EQ(qvGetScalar(getProperty(filled, "DynamicValue_", &insider).as<qvArray*>()), 4);
}

TEST_F(MetaDynamicProperty, OneThatHasLostItsInfoIsAnInvalidHandle) {
  ZELInterfacePtr const husk = ZELClass::getClass("meta.DynamicProperty")->createDefaultInstance();
  delete zeliToProp(husk);
  husk->setInstanceData("meta.DynamicProperty", nullptr);

  for (char const* const name : {"Name", "Hidden", "DefaultValue"}) {
    EXPECT_THAT([&] { getProperty(husk, name); }, Raises("VELKOR:class:InvalidHandle")) << name;
  }
  EXPECT_THAT([&] { setProperty(husk, "Hidden", true); }, Raises("VELKOR:class:InvalidHandle"));
  EXPECT_FALSE(survivesDeletion(arrayOf(husk)));
}

TEST_F(MetaPackage, LoadsAndListsWhatItsFoldersHold) {
  host.writeClass("atlas.Map", "class Map [Hidden]");
  host.writeClass("atlas.rivers.Nile", "class Nile");
  host.writeFunction("atlas.open", [] {});

  Value const atlas = metaPackage("atlas");
  EXPECT_THAT(namesIn(atlas.get("Classes")), ElementsAre("atlas.Map"));
  EXPECT_THAT(namesIn(atlas.get("Packages")), ElementsAre("atlas.rivers"));
  EXPECT_THAT(namesIn(atlas.get("Functions")), ElementsAre("open"));
  EXPECT_TRUE(atlas.get("ContainingPackage").isEmpty());
  EXPECT_EQ(metaPackage("atlas.rivers").get("ContainingPackage"), atlas);

  Value const open = named(atlas.get("Functions"), "open");
  EXPECT_TRUE(open.get("DefiningClass").isEmpty());
  EXPECT_TRUE(survivesDeletion(open));

  auto const topLevel = namesIn(host.value("meta.package.getAllPackages"));
  EXPECT_THAT(topLevel, IsSupersetOf({"atlas", "meta", "event"}));
  EXPECT_THAT(topLevel, Not(Contains("atlas.rivers")));
}

TEST_F(MetaPackage, OnlyMetaHidesItsHiddenClasses) {
  EXPECT_THAT(namesIn(metaPackage("meta").get("Classes")),
              ElementsAre("meta.class", "meta.package", "meta.property", "meta.method",
                          "meta.event", "meta.EnumeratedValue", "meta.DynamicProperty"));

  Value const none = metaPackage("nowhere");
  EXPECT_EQ(none.className(), "meta.package");
  EXPECT_THAT(none.size(), ElementsAre(0, 0));
}

}  // namespace
}  // namespace zelo::test
