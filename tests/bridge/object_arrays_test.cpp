/*
 * Exercises arrays of objects: property access, copying, growth, class membership, equality,
 * conversion to other types and the hooks for the host's own handles. Most tests write classes
 * through the host, bind method bodies to lambdas and then act on objects either through the
 * callback table, with read, write and lookUp, or through Value::get and set, which take the road
 * of the dot. Which property a name means, and whether it may be touched, depends on the class of
 * the running code, so tests switch caller with host.runAs or from inside a bound method. The
 * equality tests bind get methods that count reads or change the objects in the middle of a
 * comparison, to check what the walk remembers, holds on to and forgets.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <tests/bridge/fixture.hpp>
#include <tests/robustness/sizes.hpp>
#include <tests/support/small_stack.hpp>
#include <zelo/bridge/hooks.hpp>
#include <zelo/core/event_data.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/dispatch/object_system.hpp>
#include <zelo/types/reference_kinds.hpp>

namespace zelo::test {
namespace {

using Properties = BridgeTest;

TEST_F(Properties, AHandleIsReadAndWrittenUntilItIsDeleted) {
  NativeClass cls("PaHandle");
  cls.property("a");
  // Constructs through the callback table from a class array and no arguments, the way the host
  // would, rather than through the host's own call.
  Value const object = Value::adopt(table().construct(classArray("PaHandle").array(), 0, nullptr));
  EXPECT_THAT(object.size(), ElementsAre(1, 1));
  EXPECT_STREQ(table().getClassName(object.array()), "PaHandle");

  // A property that has not been set and has no default reads as the empty value.
  EXPECT_EQ(read(object, "a"), Value::empty());
  write(object, "a", 5);
  EXPECT_EQ(read(object, "a").scalar(), 5);
  EXPECT_THAT([&] { read(object, "zz"); },
              Raises("VELKOR:class:InvalidProperty",
                     "The name 'zz' is not an accessible property for an instance of class "
                     "'PaHandle'."));

  // The array outlives its object: `object` is still a valid array after the delete, but its
  // element can no longer be read.
  host.call("delete", object);
  EXPECT_THAT([&] { read(object, "a"); },
              Raises("VELKOR:class:InvalidHandle", "Invalid or deleted object."));
}

TEST_F(Properties, EachNameIsLookedUpAsItIsGiven) {
  host.writeClass("PaTurns",
                  "class PaTurns < handle\nproperty a = 1\nproperty ab = 2\nproperty b = 3");
  Value const object = host.value("PaTurns");
  Value const other = host.value("PaTurns");
  // The order is chosen to catch a lookup kept from the read before: "a" and then the longer "ab",
  // the same read twice, another object with the same class, and at last "a" again. Each row has
  // the value that a fresh lookup would give.
  struct Read {
    Value const& object;
    char const* name;
    double value;
  } const reads[] = {{object, "a", 1}, {object, "ab", 2}, {object, "ab", 2}, {other, "a", 1},
                     {object, "b", 3}, {other, "b", 3},   {object, "a", 1}};
  for (Read const& read : reads) EXPECT_EQ(read.object.get(read.name).scalar(), read.value);
  // The failed lookup of "abc", which begins like two real names, must leave nothing behind that
  // spoils the read of "a" after it.
  EXPECT_THAT([&] { object.get("abc"); }, Raises("VELKOR:class:InvalidProperty"));
  EXPECT_EQ(object.get("a").scalar(), 1);
}

TEST_F(Properties, AnElementThatIsNotThereIsAnInvalidHandle) {
  NativeClass cls("PaMissing");
  cls.property("a");
  // An array of 0 elements still knows its class, so the property can be looked up although there
  // is no element to read it from.
  Value const none = Value::adopt(omCreateZELOEmpty("PaMissing"));
  Value const property = lookUp(none, "a");
  ASSERT_TRUE(property.hasValue());

  auto const invalid = Raises("VELKOR:class:InvalidHandle");
  EXPECT_THAT([&] { table().getPropertyByMetaData(none.array(), property.array()); }, invalid);
  EXPECT_THAT(
      [&] { table().setPropertyByMetaData(none.array(), property.array(), Value(1).array()); },
      invalid);
  // Indices count from zero, so 1 is past the end of this array of one element.
  EXPECT_THAT([&] { read(arrayOf(cls.make()), "a", 1); }, invalid);
  // The matrix has been given a size and a class but has not been populated, so its one element
  // holds no object.
  EXPECT_THAT([&] { write(Value::adopt(omCreateZELOMatrix(1, 1, "PaMissing")), "a", 1); }, invalid);
  // Unlike reading a property, converting an empty array does not raise: it answers with null.
  EXPECT_EQ(table().convert(none.array(), kQvStruct), nullptr);
}

TEST_F(Properties, TheRunningCodeDecidesWhichPropertyANameMeans) {
  host.writeClass("PaBase", R"(
    class PaBase < handle
    property p [GetAccess=private, SetAccess=private] = 1
    property guarded [SetAccess=protected] = 2
    method value = own(obj)
  )");
  // An object of PaSub carries two properties named p, the private one of PaBase with 1 and its
  // own with 10. They are separate values, and the caller decides which is meant.
  host.writeClass("PaSub", R"(
    class PaSub < PaBase
    property p = 10
    method raise(obj)
  )");
  // The bound body runs as code of PaBase, so its "p" is the private one even when the object is a
  // PaSub.
  host.bind("PaBase.own", [](Value object) { return object.get("p"); });
  host.bind("PaSub.raise", [](Value object) { object.set("guarded", 3); });

  Value const base = host.value("PaBase");
  EXPECT_EQ(host.value("own", base).scalar(), 1);
  // A private property is refused as prohibited, not reported as missing.
  EXPECT_THAT([&] { base.get("p"); },
              Raises("VELKOR:class:GetProhibited",
                     "Getting the 'p' property of the 'PaBase' class is not allowed."));

  Value sub = host.value("PaSub");
  EXPECT_EQ(sub.get("p").scalar(), 10);
  EXPECT_EQ(host.value("own", sub).scalar(), 1);
  // The message names PaBase, the class that defines the property, although the object is a PaSub.
  // The subclass's own method may write it, since its set access is protected.
  EXPECT_THAT([&] { sub.set("guarded", 0); },
              Raises("VELKOR:class:SetProhibited",
                     "Setting the 'guarded' property of the 'PaBase' class is not allowed."));
  host.call("raise", sub);
  EXPECT_EQ(sub.get("guarded").scalar(), 3);
}

TEST_F(Properties, AClassMeansItsOwnPrivatePropertyWhereASubclassHasAMethodOfTheName) {
  host.writeClass("PaKeeper", R"(
    class PaKeeper < handle
    property tag [Access=private] = 'kept'
    method value = own(obj)
    method retag(obj, value)
  )");
  // The method has the name of the private property in PaKeeper, which the subclass cannot see, so
  // both exist side by side.
  host.writeClass("PaTagged", "class PaTagged < PaKeeper\nmethod value = tag(obj)");
  host.bind("PaKeeper.own", [](Value object) { return object.get("tag"); });
  host.bind("PaKeeper.retag", [](Value object, Value value) { object.set("tag", value); });
  host.bind("PaTagged.tag", [] { return "the method"; });

  Value const object = host.value("PaTagged");
  // Outside PaKeeper the dot finds the method. Inside PaKeeper's own methods it finds the private
  // property, for reading and for writing.
  EXPECT_EQ(object.get("tag").text(), "the method");
  EXPECT_EQ(host.value("own", object).text(), "kept");
  host.call("retag", object, "new");
  EXPECT_EQ(host.value("own", object).text(), "new");
  // Written as a function call instead of a dot, the name means the method even to the code of
  // PaKeeper.
  host.runAs("PaKeeper", [&] { EXPECT_EQ(host.value("tag", object).text(), "the method"); });
}

TEST_F(Properties, AClassMeansItsOwnPrivatePropertyWhateverOthersAbbreviatedBefore) {
  host.writeClass("PaOwner", R"(
    class PaOwner < handle
    property p [Access=private] = 1
    method value = own(obj)
  )");
  host.writeClass("PaShort", "class PaShort [TruncatedProperties] < PaOwner\nproperty pLong = 2");
  host.bind("PaOwner.own", [](Value object) { return object.get("p"); });

  // The public's "p" is an abbreviation of pLong; the class's own code means its private p.
  Value const object = host.value("PaShort");
  // Asked before and after the public's read. If the lookup kept for the public were used for the
  // class's own code, or the other way round, one of the three reads would give the wrong value.
  EXPECT_EQ(host.value("own", object).scalar(), 1);
  EXPECT_EQ(object.get("p").scalar(), 2);
  EXPECT_EQ(host.value("own", object).scalar(), 1);
}

TEST_F(Properties, EveryRoadAbbreviatesAsTheLookupDoes) {
  host.writeClass("PaHider", R"(
    class PaHider [TruncatedProperties] < handle
    property hidden [Access=private] = 1)");
  // PaHeir does not state TruncatedProperties itself; the abbreviation works on its objects
  // through PaHider.
  host.writeClass("PaHeir", "class PaHeir < PaHider\nproperty other = 2");
  Value const heir = host.value("PaHeir");
  // To the code of PaHider "hid" can only be its private property, for reading as well as writing.
  // Outside, that property does not count as a candidate, so the same text at the end is an
  // invalid name and not a prohibited one.
  host.runAs("PaHider", [&] {
    EXPECT_EQ(read(heir, "hid").scalar(), 1);
    write(heir, "hid", 3);
    EXPECT_EQ(read(heir, "hidden").scalar(), 3);
  });
  EXPECT_THAT([&] { read(heir, "hid"); }, Raises("VELKOR:class:InvalidProperty"));
}

// A superclass's code, which has a private property of the full name, means by an abbreviation or
// another case the subclass's property: the dot reads and writes the one that its lookup chose, by
// the kept lookup as by the name, and get and set take the same one.
TEST_F(Properties, TheDotTouchesThePropertyThatItsLookupChose) {
  host.writeClass("LvBase", "class LvBase < gxsetget\nproperty Level [Access=private] = 1");
  // One class accepts an abbreviation and the other a different case. Neither "Le" nor "LEVEL" is
  // the exact name of the private Level in LvBase.
  struct Case {
    char const* className;
    char const* attribute;
    char const* name;
  } const cases[] = {{"LvShort", "TruncatedProperties", "Le"},
                     {"LvAnyCase", "CaseInsensitiveProperties", "LEVEL"}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.className);
    host.writeClass(c.className, std::string("class ") + c.className + " [" + c.attribute +
                                     "] < LvBase\nproperty Level = 2");
    Value object = host.value(c.className);
    // The subclass's property goes from 2 to 5 by the dot and then to 6 by the callback table, and
    // each step is read back by another road. The private Level must stay at 1 throughout, which
    // the exact name shows at the end.
    host.runAs("LvBase", [&] {
      EXPECT_EQ(object.get(c.name), Value(2));
      EXPECT_EQ(read(object, c.name), Value(2));
      EXPECT_EQ(host.value("get", object, c.name), Value(2));
      object.set(c.name, 5);
      EXPECT_EQ(host.value("get", object, c.name), Value(5));
      write(object, c.name, 6);
      EXPECT_EQ(object.get(c.name), Value(6));
      EXPECT_EQ(object.get("Level"), Value(1));
    });
    EXPECT_EQ(object.get("Level"), Value(6));
    EXPECT_EQ(object.get(c.name), Value(6));
  }
}

// One element of a heterogeneous array is the object for the dot, whatever the array's class:
// its own class's properties and its dynamic ones, as the caller sees them on the object itself.
TEST_F(Properties, TheDotOnOneElementOfAHeterogeneousArrayMeansWhatItMeansOnTheElement) {
  host.writeClass("HeRoot", R"(
    class HeRoot < HeterogeneousHandle & dynamicprops
    property Mass [Abstract]
    property Tag [Access=private] = 1
    method obj = getDefaultObject() [Static]
  )");
  host.writeClass("HeNut", "class HeNut < HeRoot\nproperty Mass = 2\nproperty Tag = 3");
  host.writeClass("HeBolt", "class HeBolt < HeRoot\nproperty Mass = 4");
  Value nut = host.value("HeNut");
  host.call("addprop", nut, "Extra");
  nut.set("Extra", 5);
  Value const both = host.value("horzcat", nut, host.value("HeBolt"));
  // Works on a shared copy, so that `both` keeps its two elements while this array is cut down to
  // its first.
  Value one = Value::adopt(qvCreateSharedDataCopy(both.array()));
  std::size_t const size[] = {1, 1};
  omResizeZELOArray(one.array(), 2, size);
  // The premise of the test: after the cut the array still has the class HeRoot, although its one
  // element is a HeNut. With the class HeNut the checks below would prove nothing.
  ASSERT_EQ(one.className(), "HeRoot");

  // The empty text stands for code outside every class.
  for (char const* caller : {"", "HeNut", "HeRoot"}) {
    SCOPED_TRACE(caller);
    auto const asCaller = [&](auto const& action) {
      *caller ? host.runAs(caller, action) : action();
    };
    asCaller([&] {
      for (char const* name : {"Tag", "Extra", "Mass"}) {
        EXPECT_EQ(one.get(name), nut.get(name)) << name;
        // `one` and `nut` share a handle, so a write through either shows in both. Tag is written
        // by three callers: outside 3 becomes 13, as HeNut 13 becomes 23, and as HeRoot the
        // private Tag goes from 1 to 11.
        one.set(name, one.get(name).scalar() + 10);
        EXPECT_EQ(nut.get(name), one.get(name)) << name;
      }
    });
  }
  // The two Tag properties have kept apart: one write reached the private one and two reached the
  // public one.
  host.runAs("HeRoot", [&] { EXPECT_EQ(nut.get("Tag"), Value(11)); });
  EXPECT_EQ(nut.get("Tag"), Value(23));
}

// An abbreviation of two names is ambiguous to the class's code on every road, whether or not a
// superclass has a private property of just that name.
TEST_F(Properties, AnAmbiguousNameIsAmbiguousOnEveryRoad) {
  // The first root has a private property whose exact name is Key, the second has none. The code
  // of the middle class cannot see the root's private Key, so both must give the same answers.
  for (std::string const root : {"AmLocked", "AmOpen"}) {
    SCOPED_TRACE(root);
    std::string const mid = root + "Mid";
    std::string const sub = root + "Sub";
    host.writeClass(root, "class " + root + " < gxsetget" +
                              (root == "AmLocked" ? "\nproperty Key [Access=private]" : ""));
    host.writeClass(mid, "class " + mid + " [TruncatedProperties] < " + root +
                             "\nproperty KeyA [Access=private] = 1\nproperty KeyB = 2");
    host.writeClass(sub, "class " + sub + " [TruncatedProperties] < " + mid);
    Value object = host.value(sub);
    auto const ambiguous = Raises("VELKOR:class:AmbiguousProperty", "Ambiguous  property: 'Key'.");
    // To the code of the middle class both KeyA, its own private property, and KeyB fit "Key".
    // Outside, KeyA would not be a candidate.
    host.runAs(mid, [&] {
      EXPECT_THAT([&] { object.get("Key"); }, ambiguous);
      EXPECT_THAT([&] { object.set("Key", 5); }, ambiguous);
      EXPECT_THAT([&] { host.value("get", object, "Key"); },
                  Raises("VELKOR:class:AmbiguousProperty"));
      EXPECT_THAT([&] { host.call("set", object, "Key", 5); },
                  Raises("VELKOR:class:AmbiguousProperty"));
      // The callback table reports the same ambiguity under another identifier, as an invalid
      // property.
      EXPECT_THAT([&] { read(object, "Key"); }, Raises("VELKOR:class:InvalidProperty"));
      EXPECT_THAT([&] { write(object, "Key", 5); }, Raises("VELKOR:class:InvalidProperty"));
    });
    // The refused writes have changed nothing: KeyB still has its default.
    EXPECT_EQ(object.get("KeyB"), Value(2));
  }
}

// An abbreviation that the class's code gives of its abstract property means the property that the
// object's class defines in its place, on every road, as the full name does.
TEST_F(Properties, AnAbbreviationOfAnAbstractPropertyMeansTheOneDefinedForIt) {
  host.writeClass("AbShape",
                  "class AbShape [TruncatedProperties] < gxsetget\nproperty Side [Abstract]");
  host.writeClass("AbSquare", "class AbSquare < AbShape\nproperty Side = 4");
  Value object = host.value("AbSquare");
  // Side has no value in AbShape, so its code has to arrive at the property of AbSquare. The
  // writes go by three roads in turn, 4 to 5 by the table, to 6 by set and to 7 by set with a
  // struct.
  host.runAs("AbShape", [&] {
    EXPECT_EQ(object.get("Si"), Value(4));
    EXPECT_EQ(read(object, "Si"), Value(4));
    EXPECT_EQ(host.value("get", object, "Si"), Value(4));
    write(object, "Si", 5);
    EXPECT_EQ(object.get("Side"), Value(5));
    host.call("set", object, "Si", 6);
    EXPECT_EQ(object.get("Side"), Value(6));
    // The field names of a struct given to set may be abbreviated like any other name.
    host.call("set", object, Value::structure({{"Si", 7}}));
  });
  EXPECT_EQ(object.get("Side"), Value(7));
}

TEST_F(Properties, APushedClientCountsOnlyAtItsOwnDepth) {
  host.writeClass("PaDepth", R"(
    class PaDepth < handle
    property p [GetAccess=private] = 1
    method value = asPublic(obj)
    method value = asNobody(obj)
  )");
  // The context pushes an outsider for as long as it is in scope. It outranks the class of the
  // running method, so the private property is refused even to the class's own code.
  host.bind("PaDepth.asPublic", [](Value object) {
    ZELPublicContext const outsider;
    return object.get("p");
  });
  // A pushed entry without a client leaves the answer to the running method's class.
  host.bind("PaDepth.asNobody", [](Value object) {
    ZELClientContext const nobody(nullptr, 0);
    return object.get("p");
  });
  host.writeFunction("paPeek", [](Value object) { return object.get("p"); });
  Value const object = host.value("PaDepth");
  EXPECT_THAT([&] { host.value("asPublic", object); }, Raises("VELKOR:class:GetProhibited"));
  EXPECT_EQ(host.value("asNobody", object).scalar(), 1);

  // Pushed at the depth of the test itself, the client lets the direct read through. The function
  // paPeek runs one level deeper, where the entry does not count, and so reads as outside code.
  ZELClient const insider("PaDepth");
  ZELClientContext const context(&insider, 0);
  EXPECT_EQ(object.get("p").scalar(), 1);
  EXPECT_THAT([&] { host.value("paPeek", object); }, Raises("VELKOR:class:GetProhibited"));
}

TEST_F(Properties, APublicContextIsAssignedAsItselfAndKeepsItsOneEntry) {
  static_assert(std::is_copy_assignable_v<ZELPublicContext>);
  host.writeClass("PaAssigned", R"(
    class PaAssigned < handle
    property p [GetAccess=private] = 1
    method value = peek(obj)
  )");
  // While either context is in scope the class's own method is treated as an outsider.
  host.bind("PaAssigned.peek", [](Value object) {
    {
      ZELPublicContext const first;
      ZELPublicContext second;
      // Assignment must return its left side and leave each object with the entry that it pushed.
      EXPECT_EQ(&(second = first), &second);
      EXPECT_THAT([&] { object.get("p"); }, Raises("VELKOR:class:GetProhibited"));
    }
    // This read succeeds only if both entries are gone by now. One left behind by the assignment
    // would keep the private property closed to its own class.
    return object.get("p");
  });
  EXPECT_EQ(host.value("peek", host.value("PaAssigned")).scalar(), 1);
}

TEST_F(Properties, ADynamicPropertyBelongsToItsInstance) {
  host.writeClass("PaDynamic", "class PaDynamic < dynamicprops");
  Value object = host.value("PaDynamic");
  // The result describes the property that was added to this one object. A new object of the same
  // class does not have it.
  Value property = host.value("addprop", object, "extra");
  object.set("extra", 4);
  EXPECT_EQ(object.get("extra").scalar(), 4);
  EXPECT_FALSE(lookUp(host.value("PaDynamic"), "extra").hasValue());

  // Access can be changed after the property has been added. As no class defines it, the message
  // speaks of the 'instance' class.
  property.set("GetAccess", "private");
  EXPECT_THAT([&] { object.get("extra"); },
              Raises("VELKOR:class:GetProhibited", HasSubstr("of the 'instance' class")));
}

TEST_F(Properties, AClassReachesItsConstantsAndMembersOnly) {
  host.writeClass("PaConstants", R"(
    class PaConstants
    property Pi [Constant] = 3
    property plain = 1
  )");
  host.writeClass("PaColor", "class PaColor [Enumeration]\n enum Red");
  // A class array stands for the class without an object, so it can give the value of a constant
  // property but not of one that each object holds for itself.
  Value const cls = classArray("PaConstants");
  ASSERT_TRUE(lookUp(cls, "Pi").hasValue());
  EXPECT_EQ(read(cls, "Pi").scalar(), 3);
  EXPECT_THAT([&] { read(cls, "plain"); },
              Raises("VELKOR:class:InvalidStaticProperty",
                     HasSubstr("The property 'plain' in class 'PaConstants' must be accessed")));
  EXPECT_THAT([&] { write(cls, "plain", 2); }, Raises("VELKOR:class:InvalidStaticProperty"));

  // A member of an enumeration may be used in a switch, an ordinary object may not.
  EXPECT_TRUE(omIsOpaqueValidForSwitch(host.evaluate("PaColor.Red").array()));
  EXPECT_FALSE(omIsOpaqueValidForSwitch(host.value("PaConstants").array()));

  // The array survives the clearing but its class does not, so even the constant that was read
  // above is now an invalid name, for writing too.
  host.clearClasses();
  EXPECT_THAT([&] { read(cls, "Pi"); }, Raises("VELKOR:class:InvalidProperty"));
  EXPECT_THAT([&] { write(cls, "Pi", 2); }, Raises("VELKOR:class:InvalidProperty"));
}

TEST_F(Properties, AnAbbreviationMustFitOnlyOneName) {
  NativeClass cls("PaShort");
  cls.info().setPropertyTruncationAllowed(true);
  // "Colo" fits Color alone and "Colu" fits Column alone, while "Col" fits both.
  cls.property("Color").property("Column");
  Value const object = arrayOf(cls.make());
  write(object, "Colo", 1);
  EXPECT_EQ(read(object, "Color").scalar(), 1);
  // Looking up an abbreviation gives a record equal to that of the full name, not one of its own.
  EXPECT_TRUE(
      table().isEqual(lookUp(object, "Colo").array(), lookUp(object, "Color").array(), false));
  EXPECT_FALSE(
      table().isEqual(lookUp(object, "Colu").array(), lookUp(object, "Color").array(), false));

  // The same ambiguous name has two identifiers: reading by name calls it invalid, and the lookup
  // calls it ambiguous.
  EXPECT_THAT([&] { read(object, "Col"); }, Raises("VELKOR:class:InvalidProperty"));
  EXPECT_THAT([&] { lookUp(object, "Col"); },
              Raises("VELKOR:class:AmbiguousProperty", "Ambiguous  property: 'Col'."));

  bool ambiguous = false;
  ZELNameID resolved;
  EXPECT_TRUE(omGetPartialProperty(objectOf(object), "Colu", ambiguous, resolved));
  EXPECT_STREQ(resolved.c_str(), "Column");
  // False alone does not tell a missing name from an ambiguous one; the flag does.
  EXPECT_FALSE(omGetPartialProperty(objectOf(object), "Col", ambiguous, resolved));
  EXPECT_TRUE(ambiguous);
  // Nothing has a property of no object.
  EXPECT_FALSE(omGetPartialProperty(ZELInterfacePtr(), "Colu", ambiguous, resolved));
  // The flag was true from the call before, so the call without an object must itself have reset
  // it.
  EXPECT_FALSE(ambiguous);
}

TEST_F(Properties, AFailedWriteLetsGoOfTheValue) {
  int deleted = 0;
  NativeClass held("PaHeld");
  // Counts objects as they are deleted, which shows whether a refused write has kept a reference.
  held.onDelete([&](ZELInterface&) { ++deleted; });
  host.writeClass("PaRefusing", R"(
    class PaRefusing < handle
    property typed : cell
    property checked
    method set.checked(obj, value)
  )");
  host.bind("PaRefusing.set.checked", [] { standin::raiseError("test:refused", "No."); });
  Value const object = host.value("PaRefusing");

  // Each value is a new object held only by a temporary array. The writes fail at three different
  // stages: the type check, the set method, and the attempt to write an ordinary property through
  // a class.
  EXPECT_THAT([&] { write(object, "typed", arrayOf(held.make())); },
              Raises("VELKOR:class:RequireClass"));
  EXPECT_THAT([&] { write(object, "checked", arrayOf(held.make())); }, Raises("test:refused"));
  EXPECT_THAT([&] { write(classArray("PaRefusing"), "checked", arrayOf(held.make())); },
              Raises("VELKOR:class:InvalidStaticProperty"));
  // One deletion for each refused write. A lower count would mean that a failed write still held
  // on to its value.
  EXPECT_EQ(deleted, 3);
}

// The first word of each names a class, so the class is there and only the type is not.
TEST_F(Properties, AWriteNamesATypeThatDoesNotResolveAsAReadDoes) {
  host.writeClass("PaGauge", R"(
    class PaGauge < handle
    property Pins : handle vecotr
    property Hooks : function_handle vector
  )");
  Value const gauge = host.value("PaGauge");
  for (auto const& [name, type] :
       {std::pair{"Pins", "handle vecotr"}, std::pair{"Hooks", "function_handle vector"}}) {
    // The message quotes the whole type as declared, not just the word that fails to resolve. A
    // read and a write give it alike, and so does a write of a default-constructed Value.
    auto const invalid = Raises("VELKOR:class:InvalidType",
                                "'" + std::string(type) + "' is not a valid class name.");
    EXPECT_THAT([&] { gauge.get(name); }, invalid);
    EXPECT_THAT([&] { write(gauge, name, Value(1)); }, invalid);
    EXPECT_THAT([&] { write(gauge, name, Value()); }, invalid);
  }
}

TEST_F(Properties, AWrittenValueOutlivesTheArrayItCameFrom) {
  int deleted = 0;
  NativeClass held("PaKept");
  held.onDelete([&](ZELInterface&) { ++deleted; });
  host.writeClass("PaKeeper", "class PaKeeper < handle\nproperty numbers\nproperty objects");
  Value const object = host.value("PaKeeper");
  {
    // Both arrays go out of scope at the end of this block, so that afterwards the property's
    // reference is the one that keeps the values alive.
    Value const numbers = Value::row({1, 2, 3});
    Value const objects = Value::cell({arrayOf(held.make())});
    write(object, "numbers", numbers);
    write(object, "objects", objects);
  }
  EXPECT_EQ(read(object, "numbers"), Value::row({1, 2, 3}));
  EXPECT_EQ(deleted, 0);
  // Overwriting the property releases the cell and with it the last reference to the object, which
  // is deleted at once.
  write(object, "objects", 1);
  EXPECT_EQ(deleted, 1);
}

TEST_F(Properties, AValueObjectCannotBeChangedWhileItIsDestroyed) {
  bool ran = false;
  NativeClass cls("PaDying");
  // The refusal tested here is for value objects, so the class is switched from handle to value.
  cls.info().setHandle(false);
  cls.property("a");
  NativeListener listener([&](ZELEventData& event) {
    ran = true;
    // The event hands over the instance while it is being destroyed, and the listener wraps it in
    // an array to try an ordinary write.
    Value const dying = arrayOf(dynamic_cast<ZELClassInstanceEventData&>(event).getInstance());
    EXPECT_THAT([&] { write(dying, "a", 1); }, Raises("VELKOR:class:editDestroyedObject"));
  });
  listener.hear(ZELClass::getClassInterface("PaDying"), "InstanceDestroyed");
  // The result is dropped, so the object dies within this statement and the listener runs before
  // the next one.
  cls.make();
  // The expectation inside the listener counts only if the listener was called.
  EXPECT_TRUE(ran);
}

using ObjectArrays = BridgeTest;

TEST_F(ObjectArrays, ADeepCopySharesHandlesAndCopiesValues) {
  host.writeClass("OaHandle", "class OaHandle < handle");
  host.writeClass("OaValue", "class OaValue\n property a = 1");
  Value const handle = host.value("OaHandle");
  // Copying an array of handles copies the reference: both arrays hold the very same object.
  EXPECT_EQ(objectOf(Value::adopt(qvCreateDeepCopy(handle.array()))), objectOf(handle));

  Value const value = host.value("OaValue");
  // The value half of the test goes by assignment and a write. Changing the second value must
  // leave the first at 1.
  Value changed = value;
  changed.set("a", 2);
  EXPECT_EQ(value.get("a").scalar(), 1);
  EXPECT_EQ(changed.get("a").scalar(), 2);
}

TEST_F(ObjectArrays, ADeepCopyOfAMetadataArrayStandsForNothing) {
  Value const cls = classArray("handle");
  Value const copy = Value::adopt(qvCreateDeepCopy(cls.array()));
  // The copy of a class array no longer names a class, is equal to nothing in either order, and
  // finds no property. Two class arrays made separately for one class are equal.
  EXPECT_STREQ(table().getClassName(copy.array()), "");
  EXPECT_FALSE(table().isEqual(cls.array(), copy.array(), false));
  EXPECT_FALSE(table().isEqual(copy.array(), cls.array(), false));
  EXPECT_FALSE(lookUp(copy, "a").hasValue());
  EXPECT_TRUE(table().isEqual(cls.array(), classArray("handle").array(), false));
}

TEST_F(ObjectArrays, AnArrayWithoutAnIdHasTheClassOfAllItsElements) {
  NativeClass one("OaOne");
  NativeClass other("OaOther");
  // Builds an array of 1 by 2 without telling it a class, so that its class can come only from its
  // elements.
  auto const pair = [](ZELInterfacePtr const& a, ZELInterfacePtr const& b) {
    Value array = Value::adopt(omCreateZELOOpaqueMatrix(1, 2));
    omSetArrayElement(array.array(), 0, a);
    omSetArrayElement(array.array(), 1, b);
    return array;
  };
  EXPECT_EQ(pair(one.make(), one.make()).className(), "OaOne");
  EXPECT_EQ(table().getClassID(pair(one.make(), one.make()).array()),
            qvGetTypeID(arrayOf(one.make()).array()));
  // Elements of two classes, or one element without an object, leave the array as plain opaque.
  EXPECT_EQ(table().getClassID(pair(one.make(), other.make()).array()), kQvOpaque);
  EXPECT_EQ(table().getClassID(pair(one.make(), {}).array()), kQvOpaque);
  EXPECT_EQ(Value::adopt(omCreateZELOOpaqueMatrix(0, 0)).className(), "opaque");
  // The general name "ZELO" holds even for an array in which no element has an object.
  EXPECT_TRUE(table().isA(pair({}, {}).array(), "ZELO"));
}

TEST_F(ObjectArrays, AnArrayIsOfTheClassThatItsIdNamesNow) {
  NativeClass base("OaIsBase");
  NativeClass other("OaIsOther");
  // Held by pointer so that the class can be taken away in the middle of the test and defined
  // anew.
  auto sub = std::make_unique<NativeClass>("OaIsSub");
  sub->superclass("OaIsBase");
  // Created while the first definition is in force and not touched again; the checks after the
  // block ask this same array.
  Value const empty = Value::adopt(omCreateZELOEmpty("OaIsSub"));
  {
    // The objects live in a block of their own, so that none is left when the class goes.
    Value const object = arrayOf(sub->make());
    Value const deleted = arrayOf(sub->make());
    host.call("delete", deleted);
    Value const number = 1.0;
    Value const metaData = classArray("OaIsSub");
    Value const ofBase = arrayOf(base.make());

    struct Case {
      Value const* array;
      char const* className;
      bool isA;
    };
    // The less obvious rows: a deleted object keeps its class, an empty array and a class array
    // count as their class and its superclasses, "ZELO" fits any of these but not a number, and
    // the name is compared with regard to case.
    for (Case const& check : {Case{&object, "OaIsSub", true}, Case{&object, "OaIsBase", true},
                              Case{&object, "handle", true}, Case{&object, "OaIsOther", false},
                              Case{&object, "ZELO", true}, Case{&object, "zelo", false},
                              Case{&deleted, "OaIsBase", true}, Case{&ofBase, "OaIsSub", false},
                              Case{&empty, "OaIsBase", true}, Case{&metaData, "OaIsBase", true},
                              Case{&metaData, "ZELO", true}, Case{&number, "ZELO", false}}) {
      EXPECT_EQ(table().isA(check.array->array(), check.className), check.isA)
          << check.array->className() << " is a " << check.className;
    }
  }

  // Cleared and defined again below another class, the class of an array's id is the new one.
  sub.reset();
  // Between the two definitions the class named by the array does not exist, so the array no
  // longer counts as one of its former superclass.
  EXPECT_FALSE(table().isA(empty.array(), "OaIsBase"));
  NativeClass again("OaIsSub");
  again.superclass("OaIsOther");
  EXPECT_TRUE(table().isA(empty.array(), "OaIsOther"));
  EXPECT_FALSE(table().isA(empty.array(), "OaIsBase"));
  EXPECT_TRUE(table().isA(arrayOf(again.make()).array(), "OaIsSub"));
}

TEST_F(ObjectArrays, GrowingConstructsOnceAndCopiesThat) {
  int constructed = 0;
  host.writeClass("OaGrown", "class OaGrown < handle\n property a\n method obj = OaGrown()");
  // Gives each constructed object the number of its construction, so that a copy can be told from
  // a further construction.
  host.bind("OaGrown.OaGrown", [&](Value& object) { object.set("a", ++constructed); });
  Value const array = host.value("OaGrown");
  std::size_t const size[] = {1, 3};
  // Growing from one element to three leaves two places without an object until the array is
  // populated.
  omResizeZELOArray(array.array(), 2, size);
  omPopulateZELOqvArray(array.array(), nullptr);

  // One construction for the first object and one for both gaps. The last element has a = 2 like
  // the one that was constructed, yet elements 1 and 2 are distinct handles.
  EXPECT_EQ(constructed, 2);
  EXPECT_EQ(read(array, "a", 0).scalar(), 1);
  EXPECT_EQ(read(array, "a", 2).scalar(), 2);
  EXPECT_NE(objectOf(array, 1), objectOf(array, 2));

  Value const gaps = Value::adopt(omCreateZELOMatrix(1, 2, "OaGrown"));
  // Here the object to fill the gaps with is supplied. The array has three elements by now, and
  // only a single one will do.
  EXPECT_THAT([&] { omPopulateZELOqvArray(gaps.array(), array.array()); },
              Raises("VELKOR:class:NonscalarConstructorResult", HasSubstr("'OaGrown'")));
}

TEST_F(ObjectArrays, OnlyStoredValuesCountAsBytes) {
  host.writeClass("OaBytes", R"(
    class OaBytes
    property stored = [1 2 3]
    property shared [Constant] = [1 2 3 4 5]
    property computed [Dependent]
  )");
  // Stores the same three numbers as OaBytes, so that the two sums below differ only by the kind
  // of class.
  host.writeClass("OaBytesHandle", "class OaBytesHandle < handle\n property stored = [1 2 3]");
  auto const bytesOf = [](Value const& value) {
    std::size_t bytes = 0;
    EXPECT_TRUE(table().getNumberOfBytes(value.array(), &bytes));
    return bytes;
  };
  // The constant and the dependent property add nothing; beyond the fixed part, only the stored
  // row counts.
  EXPECT_EQ(bytesOf(host.value("OaBytes")), 104 + bytesOf(Value::row({1, 2, 3})));
  // A handle adds 8 whatever its object stores, so the row of three numbers does not show in the
  // size.
  EXPECT_EQ(bytesOf(host.value("OaBytesHandle")), 104 + 8);
  EXPECT_EQ(bytesOf(classArray("OaBytes")), 8);
}

// Adds helpers that build objects and rings of objects whose property `a` holds another value, so
// that tests can state a graph by its shape. The classes used with them must have a property `a`
// that outside code can write.
class Equality : public BridgeTest {
 protected:
  // Asks the callback table directly. Tests of the functions isequal and isequalwithequalnans go
  // through the host instead.
  static bool equal(Value const& a, Value const& b, bool nansEqual = false) {
    return table().isEqual(a.array(), b.array(), nansEqual);
  }

  Value make(char const* className, Value const& a) {
    Value object = host.value(className);
    object.set("a", a);
    return object;
  }

  /// So many handles of `className`, each of which holds the next in `a`; the last holds the first.
  Value ring(char const* className, int links) {
    // Relies on handles: `last` and `first` begin as the same object, so setting `a` on `last`
    // changes the ring itself. With 3 links the first holds the second, the second the third and
    // the third the first; with 1 link the loop is skipped and the object holds itself.
    Value const first = host.value(className);
    Value last = first;
    for (int i = 1; i < links; ++i) {
      Value next = host.value(className);
      last.set("a", next);
      last = std::move(next);
    }
    last.set("a", first);
    return first;
  }
};

TEST_F(Equality, GoesByTheStoredProperties) {
  host.writeClass("EqShape", "class EqShape\n property a [Abstract]");
  host.writeClass("EqValue", "class EqValue < EqShape\n property a\n property d [Dependent]");
  host.writeClass("EqHandle", "class EqHandle < dynamicprops\n property a");
  EXPECT_TRUE(equal(make("EqValue", 1), make("EqValue", 1)));
  EXPECT_FALSE(equal(make("EqValue", 1), make("EqValue", 2)));
  // The stored values agree but the classes differ, and that is enough to make them unequal.
  EXPECT_FALSE(equal(make("EqValue", 1), make("EqHandle", 1)));

  Value const nan = make("EqValue", NAN);
  // A value object that holds NaN is not equal even to itself, unless NaNs are asked to count as
  // equal.
  EXPECT_FALSE(equal(nan, nan));
  EXPECT_TRUE(equal(nan, make("EqValue", NAN), true));

  Value const a = make("EqHandle", 1);
  Value const b = make("EqHandle", 1);
  EXPECT_TRUE(equal(a, b));
  // The same two objects as 1 by 2 and as 2 by 1: the sizes are compared as well as the elements.
  EXPECT_FALSE(equal(host.value("horzcat", a, b), host.value("vertcat", a, b)));
  // Only `a` gets the dynamic property, which makes it differ from b although the class and the
  // declared values agree. It still equals itself.
  host.call("addprop", a, "extra");
  EXPECT_FALSE(equal(a, b));
  EXPECT_TRUE(equal(a, a));
}

TEST_F(Equality, EndsOnCycles) {
  host.writeClass("EqLink", "class EqLink < handle\n property a");
  Value a = make("EqLink", 0);
  Value b = make("EqLink", a);
  // Now each holds the other. Comparing a with b leads to b with a and then back to the first
  // question, which must be taken as answered for the walk to end.
  a.set("a", b);
  EXPECT_TRUE(equal(a, b));
}

TEST_F(Equality, ComparesChainsAndRingsOfAnyLengthOnASmallStack) {
  host.writeClass("DeLink", "class DeLink < handle\n property Next\n property Tag = 0");
  host.writeClass("DeValue", "class DeValue\n property Next");
  // With AbortSet a write compares the new value with the old one first, so the slot brings the
  // same comparison in by another road.
  host.writeClass("DeSlot", "class DeSlot < gxsetget\n property Graph [SetObservable, AbortSet]");
  // How a link holds the next one.
  using Hold = Value (*)(Value const&);
  Hold const plain = [](Value const& next) { return next; };
  Hold const inCell = [](Value const& next) { return Value::cell({next}); };
  Hold const inStruct = [](Value const& next) { return Value::structure({{"n", next}}); };
  /// Two equal graphs, one that differs from them only at the far end, and, for a chain, one that
  /// is one link longer.
  struct Graphs {
    Value a, b, differing, longer;
  };
  // Handles, linked from the first on, whose last has the Tag 1 in `differing`.
  auto const handles = [&](int links, Hold hold, bool ring) {
    // Builds one chain or ring. The Tag is set on the last handle, so a difference is found only
    // after the whole length has been walked.
    auto const build = [&](int length, int lastTag) {
      Value const first = host.value("DeLink");
      Value last = first;
      for (int i = 1; i < length; ++i) {
        Value next = host.value("DeLink");
        last.set("Next", hold(next));
        last = std::move(next);
      }
      last.set("Tag", lastTag);
      // For a ring the last link is closed by the same kind of hold as the others.
      last.set("Next", ring ? hold(first) : Value::empty());
      return first;
    };
    return Graphs{build(links, 0), build(links, 0), build(links, 1), build(links + 1, 0)};
  };
  // Values, of which the last holds a handle. Each link put in front copies the chain behind it,
  // so one chain is built and the others are copies: the one that differs is one link longer.
  auto const values = [&](int links) {
    // Starts with the innermost cell and wraps one value object around it on each turn, so the
    // chain grows at its front.
    Value chain = Value::cell({host.value("DeLink")});
    for (int i = 0; i < links; ++i) {
      Value link = host.value("DeValue");
      link.set("Next", chain);
      chain = Value::cell({link});
    }
    Value longer = host.value("DeValue");
    longer.set("Next", chain);
    // A read copies the value read.
    Value const copy = longer.get("Next").at(0);
    // For values the graph that differs and the longer one are the same: the chain with one more
    // link in front.
    return Graphs{chain.at(0), copy, longer, longer};
  };
  struct Shape {
    char const* name;
    Graphs graphs;
    bool ring;
  };
  constexpr int kLinks = test::sized(100'000, 20'000);
  // Chains held through cells or structs are kept shorter than those of plain handles.
  constexpr int kHeldLinks = test::sized(10'000, 2'000);
  Shape const shapes[] = {
      {"a chain of handles", handles(kLinks, plain, false), false},
      {"a ring of handles", handles(kLinks, plain, true), true},
      {"a chain of handles through cells", handles(kHeldLinks, inCell, false), false},
      {"a chain of handles through structs", handles(kHeldLinks, inStruct, false), false},
      // Built by a copy that recurses, for now, so kept within the main stack of a sanitized build.
      {"a chain of values through cells", values(test::sized(3'000, 500)), false},
  };
  for (auto const& [name, graphs, ring] : shapes) {
    SCOPED_TRACE(name);
    auto const& [a, b, differing, longer] = graphs;
    Value slot = host.value("DeSlot");
    slot.set("Graph", a);
    int writes = 0;
    // Attached after the first write of Graph, so the count begins at zero and goes up only for
    // writes that are not aborted.
    Value const listener =
        host.value("addlistener", slot, "Graph", "PostSet", host.function([&] { ++writes; }));
    // Everything inside compares graphs thousands of links deep, which a walk that used the stack
    // for each link could not do here.
    runOnSmallStack([&] {
      for (char const* function : {"isequal", "isequalwithequalnans"}) {
        SCOPED_TRACE(function);
        EXPECT_TRUE(host.value(function, a, b).isTrue());
        EXPECT_FALSE(host.value(function, a, differing).isTrue());
        // The order of the operands is reversed too, so that neither side is favoured in finding
        // the difference.
        EXPECT_FALSE(host.value(function, differing, a).isTrue());
        // A ring has no end that a longer one could miss: rings of alike handles are equal
        // whatever their lengths, as the next test shows.
        if (!ring) {
          EXPECT_FALSE(host.value(function, a, longer).isTrue());
        }
      }
      EXPECT_FALSE(host.value("findobj", slot, "Graph", b).isEmpty());
      EXPECT_TRUE(host.value("findobj", slot, "Graph", differing).isEmpty());
      // An AbortSet write of an equal value is no write.
      slot.set("Graph", b);
    });
    EXPECT_EQ(writes, 0);
    // A write that goes through copies a chain of values, which is a walk of its own.
    slot.set("Graph", differing);
    // Shows that the listener does hear a write that goes through, so the zero above was not for
    // want of hearing.
    EXPECT_EQ(writes, 1);
  }
}

TEST_F(Equality, ComparesRingsOfAlikeHandlesOfAnyTwoLengths) {
  host.writeClass("ErLink", "class ErLink < handle\n property a\n property Tag = 1");
  int reads = 0;
  host.writeClass("ErCounted",
                  "class ErCounted < handle\n property a\n property Tag = 1\n"
                  " method v = get.Tag(obj)");
  // Counts the reads of Tag. Each compared pair reads it once on either side, so half the count is
  // the number of pairs.
  host.bind("ErCounted.get.Tag", [&] { return ++reads, Value(1); });
  // The lengths in each pair have no common factor, so walking both rings in step meets every
  // combination before one recurs: 20 * 21 = 420 pairs for the first case and 1,001,000 for the
  // last.
  for (auto const& [m, n] : std::vector<std::pair<int, int>>{
           {20, 21}, {22, 23}, {30, 31}, {7, 80}, {80, 7}, {499, 500}, {1000, 1001}}) {
    SCOPED_TRACE(testing::Message() << "rings of " << m << " and " << n);
    Value const a = ring("ErLink", m);
    Value const b = ring("ErLink", n);
    for (char const* function : {"isequal", "isequalwithequalnans"}) {
      EXPECT_TRUE(host.value(function, a, b).isTrue()) << function;
    }
    // One changed Tag in the second ring is enough to make them unequal, in either order.
    b.get("a").set("Tag", 2);
    EXPECT_FALSE(host.value("isequal", a, b).isTrue());
    EXPECT_FALSE(host.value("isequal", b, a).isTrue());

    // Each pair compared reads the Tag of both of its objects: fewer pairs than objects.
    Value const c = ring("ErCounted", m);
    Value const d = ring("ErCounted", n);
    reads = 0;
    EXPECT_TRUE(host.value("isequal", c, d).isTrue());
    // For rings of 20 and 21 this allows fewer than 82 reads, that is fewer than 41 pairs, where
    // the walk in step would need 840 reads. The equalities already found must therefore be
    // combined rather than only remembered pair by pair.
    EXPECT_LT(reads, 2 * (m + n));
  }
}

TEST_F(Equality, TakesAPairMetAgainAsEqualWhicheverOperandComesFirst) {
  host.writeClass("GeLink", "class GeLink < handle\n property a\n property Tag = 1");
  host.writeClass("GeHolder", "class GeHolder\n property a");
  auto const differing = [&](int links) {
    Value const first = ring("GeLink", links);
    // Marks the handle two steps on from the first. In a ring of 2 that is the first one again.
    first.get("a").get("a").set("Tag", 2);
    return first;
  };
  // The first length divides the second, so the handles of the short ring are each paired with
  // several of the long one before the walk closes.
  for (auto const& [m, n] : std::vector<std::pair<int, int>>{{1, 2}, {2, 4}, {1, 3}, {3, 6}}) {
    for (bool const held : {false, true}) {
      // Puts the ring inside a value object when `held` is set, so that the comparison begins at a
      // value and meets the handles only below it.
      auto const wrapped = [&](Value const& value) {
        return held ? make("GeHolder", value) : value;
      };
      Value const a = wrapped(ring("GeLink", m));
      Value const b = wrapped(ring("GeLink", n));
      Value const c = wrapped(differing(n));
      for (char const* function : {"isequal", "isequalwithequalnans"}) {
        SCOPED_TRACE(testing::Message()
                     << function << ", rings of " << m << " and " << n << (held ? ", held" : ""));
        EXPECT_TRUE(host.value(function, a, b).isTrue());
        EXPECT_TRUE(host.value(function, b, a).isTrue());
        EXPECT_FALSE(host.value(function, a, c).isTrue());
        EXPECT_FALSE(host.value(function, c, a).isTrue());
      }
    }
  }
}

TEST_F(Equality, ComparesEachPairOfObjectsOnceOnEveryRoad) {
  host.writeClass("GeTwice", R"(
    class GeTwice < handle
    property Left
    property Right
    property Tag = 1
    property Probe = 0
    method v = get.Probe(obj))");
  host.writeClass("GeSlot", "class GeSlot < gxsetget\n property Graph [SetObservable, AbortSet]");
  int reads = 0;
  host.bind("GeTwice.get.Probe", [&] { return ++reads, Value(0); });
  // Each object holds the next twice, so that there are 2^39 ways to the deepest of the 40, and
  // the deeper ones are compared from the comparison's own list.
  constexpr int kDepth = 40;
  auto const graph = [&] {
    // Built from the deepest object up. Both sides of a node hold the same object, so 40 objects
    // are enough.
    Value next = Value::empty();
    for (int i = 0; i < kDepth; ++i) {
      Value node = host.value("GeTwice");
      node.set("Left", next);
      node.set("Right", next);
      next = std::move(node);
    }
    return next;
  };
  Value const a = graph();
  Value const b = graph();
  // All the objects of a graph, which are one question as elements of one array.
  auto const nodesOf = [&](Value node) {
    Values nodes;
    // Follows Left down to the empty value that ends the graph, which collects each of the 40
    // objects once, the topmost first.
    for (; !node.isEmpty(); node = node.get("Left")) nodes.push_back(node);
    return host.value("horzcat", nodes);
  };
  // Comparing the first elements already covers the pairs of all the others, so the array road
  // must not read anything again for its later elements.
  Value const aNodes = nodesOf(a);
  Value const bNodes = nodesOf(b);
  Value slot = host.value("GeSlot");
  // The slot begins with a, so writing the equal b should be aborted. The AbortSet road tells this
  // by finding a's object still in the slot.
  slot.set("Graph", a);
  std::pair<char const*, std::function<bool()>> const roads[] = {
      {"isequal", [&] { return host.value("isequal", a, b).isTrue(); }},
      {"isequal of arrays", [&] { return host.value("isequal", aNodes, bNodes).isTrue(); }},
      {"isequalwithequalnans", [&] { return host.value("isequalwithequalnans", b, a).isTrue(); }},
      {"AbortSet",
       [&] { return slot.set("Graph", b), objectOf(slot.get("Graph")) == objectOf(a); }},
      {"findobj", [&] { return !host.value("findobj", slot, "Graph", b).isEmpty(); }},
  };
  for (auto const& [road, equal] : roads) {
    reads = 0;
    EXPECT_TRUE(equal()) << road;
    // 40 pairs with one read on either side make 80 reads. A comparison that forgot a pair would
    // read more.
    EXPECT_EQ(reads, 2 * kDepth) << road;
  }

  // What one comparison learnt is not taken for the next.
  Value deepest = b;
  // 39 steps to the left lead from the topmost of the 40 objects to the deepest.
  for (int i = 1; i < kDepth; ++i) deepest = deepest.get("Left");
  deepest.set("Tag", 2);
  EXPECT_FALSE(host.value("isequal", a, b).isTrue());
  EXPECT_FALSE(host.value("isequal", b, a).isTrue());

  // Nor for a question that a get method asks meanwhile, even of a pair in progress.
  deepest.set("Tag", 1);
  // Has no value until a nested question has been answered, so the check at the end also fails if
  // no get method ran.
  std::optional<bool> asked;
  host.bind("GeTwice.get.Probe", [&] {
    if (!asked) {
      // The change comes before the nested question, whose right answer is therefore false.
      // Borrowing the outer comparison's assumption that a and b are equal while in progress would
      // make it true.
      deepest.set("Tag", 2);
      asked = host.value("isequal", a, b).isTrue();
    }
    return Value(0);
  });
  host.value("isequal", a, b);
  EXPECT_EQ(asked, false);
}

TEST_F(Equality, ComparesAPairAgainOnceAGetMethodHasChangedAnObject) {
  // The order of the properties matters: Left is compared first, then Probe runs the get method,
  // and Right comes after the change.
  host.writeClass("GeSpan", R"(
    class GeSpan < handle
    property Left
    property Probe
    property Right
    method v = get.Probe(obj))");
  host.writeClass("GeStem", "class GeStem < handle\n property a");
  host.writeClass("GeLeaf", "class GeLeaf < dynamicprops\n property Tag = 1");
  // Left and Right hold one stem, so that the pair of stems is met before and after the get method.
  auto const span = [&] {
    Value const stem = make("GeStem", host.value("GeLeaf"));
    Value object = host.value("GeSpan");
    object.set("Left", stem);
    object.set("Right", stem);
    return object;
  };
  // Three kinds of change, each of which can turn an equal pair of leaves into an unequal one.
  std::pair<char const*, std::function<void(Value)>> const changes[] = {
      {"a property written", [](Value leaf) { leaf.set("Tag", 2); }},
      {"an object deleted", [&](Value leaf) { host.call("delete", leaf); }},
      {"a dynamic property added", [&](Value leaf) { host.call("addprop", leaf, "extra"); }},
  };
  for (auto const& [change, apply] : changes) {
    for (char const* function : {"isequal", "isequalwithequalnans"}) {
      for (bool const changedFirst : {false, true}) {
        Value const a = span();
        Value const b = span();
        // The leaf lies below the shared stem, two levels away from the object whose get method
        // runs. It is taken from either operand in turn.
        std::optional<Value> changed = (changedFirst ? a : b).get("Left").get("a");
        host.bind("GeSpan.get.Probe", [&] {
          // Empties the optional before acting, so the change is made once, by the first get
          // method that runs, however many follow.
          if (changed) apply(*std::exchange(changed, std::nullopt));
          return Value(0);
        });
        // The stems were found equal under Left. Answering for Right from that memory would give
        // true, so the change has to make the comparison forget it.
        EXPECT_FALSE(host.value(function, a, b).isTrue())
            << change << ", " << function << (changedFirst ? ", in the first" : ", in the second");
      }
    }
  }
}

// The host compares the values of a property, which the comparison only borrows from each object,
// and meets objects inside them: a get method of those may write the property meanwhile. The same
// holds where an AbortSet write compares the value that it would replace, and findobj the value
// of each object.
TEST_F(Equality, HoldsTheValuesThatItComparesWhileGetMethodsRewriteThem) {
  host.writeClass("GwBox", "class GwBox < handle\n property Items [SetObservable, AbortSet]");
  host.writeClass("GwProbe", "class GwProbe < handle\n property Probe\n method v = get.Probe(obj)");
  // The object with the get method comes last in the cell, after three numbers, so the cells are
  // already being walked when it runs.
  auto const items = [&] {
    return Value::cell({Value(1), Value(2), Value(3), host.value("GwProbe")});
  };
  for (bool const rewriteFirst : {false, true}) {
    Value a = host.value("GwBox");
    Value b = host.value("GwBox");
    a.set("Items", items());
    b.set("Items", items());
    bool rewritten = false;
    host.bind("GwProbe.get.Probe", [&] {
      // Overwriting Items drops the property's reference to the very cell that is being compared.
      // The flag lets this happen once in each comparison.
      if (!std::exchange(rewritten, true)) (rewriteFirst ? a : b).set("Items", 0);
      return Value(0);
    });
    // The boxes are compared by the values that were read from them.
    EXPECT_TRUE(host.value("isequal", a, b).isTrue());
    EXPECT_TRUE(rewritten);
    // The write made during the comparison did take effect; it just had no bearing on the answer.
    EXPECT_EQ((rewriteFirst ? a : b).get("Items"), 0);
  }

  // Each finds the value that it read equal to the one given.
  std::pair<char const*, std::function<void(Value&)>> const roads[] = {
      {"an AbortSet write, which is left out", [&](Value& box) { box.set("Items", items()); }},
      {"findobj",
       [&](Value& box) { EXPECT_EQ(host.value("findobj", box, "Items", items()).count(), 1U); }},
  };
  for (auto const& [road, take] : roads) {
    Value box = host.value("GwBox");
    box.set("Items", items());
    bool rewritten = false;
    host.bind("GwProbe.get.Probe", [&] {
      if (!std::exchange(rewritten, true)) box.set("Items", 0);
      return Value(0);
    });
    take(box);
    EXPECT_TRUE(rewritten) << road;
    // The 0 written by the get method is what remains. Had the AbortSet write gone through after
    // all, the box would hold the new items.
    EXPECT_EQ(box.get("Items"), 0) << road;
  }
}

TEST_F(Equality, ComparesAPairAgainOnceAGetMethodHasChangedATreeLink) {
  host.setFeature("TreeConnect", 1);
  host.writeClass("EmNode", "class EmNode < TreeNode\n property Kids\n method v = get.Kids(obj)");
  // Kids is computed from the tree whenever it is read, so a node's value changes when its links
  // do, without any property being written.
  host.bind("EmNode.get.Kids",
            [&](Value node) { return Value(host.value("getChildren", node).count()); });
  host.writeClass("EmHolder", R"(
    class EmHolder < handle
    property Left
    property Probe
    property Right
    method v = get.Probe(obj))");
  host.writeClass("EmSlot", "class EmSlot < gxsetget\n property Graph [SetObservable, AbortSet]");
  // Left and Right hold one node, so that the pair of nodes is met before and after the get method.
  // The test holds t's child, which would go when it is disconnected.
  struct Holders {
    // Holders a and b hold s and t respectively, on both sides.
    Value a, b, s, t, child;
  };
  auto const holders = [&] {
    Value const s = host.value("EmNode");
    Value const t = host.value("EmNode");
    Value const child = host.value("EmNode");
    // Both nodes begin with one child each, so Kids is 1 on both sides and the nodes compare as
    // equal under Left.
    host.call("addChildren", s, host.value("EmNode"));
    host.call("addChildren", t, child);
    Value a = host.value("EmHolder");
    Value b = host.value("EmHolder");
    for (char const* side : {"Left", "Right"}) {
      a.set(side, s);
      b.set(side, t);
    }
    return Holders{a, b, s, t, child};
  };
  // Disconnecting leaves 1 child against 0, and moving leaves 2 against 0, so either change makes
  // the nodes unequal by the time Right is compared.
  std::pair<char const*, std::function<void(Holders const&)>> const changes[] = {
      {"a child disconnected", [&](Holders const& h) { host.call("disconnect", h.child); }},
      {"a child moved", [&](Holders const& h) { host.call("addChildren", h.s, h.child); }}};
  for (auto const& [change, apply] : changes) {
    SCOPED_TRACE(change);
    // Once, in the first get method that runs.
    std::optional<Holders> pending;
    host.bind("EmHolder.get.Probe", [&] {
      if (pending) apply(*std::exchange(pending, std::nullopt));
      return Value(0);
    });
    for (char const* function : {"isequal", "isequalwithequalnans"}) {
      Holders const h = holders();
      // Set only once the holders are complete, so that a get method run while they were built
      // would have had nothing to apply.
      pending = h;
      EXPECT_FALSE(host.value(function, h.a, h.b).isTrue()) << function;
    }
    // New holders are needed, because the comparisons above have changed the trees of theirs.
    Holders const h = holders();
    Value slot = host.value("EmSlot");
    slot.set("Graph", h.a);
    pending = h;
    slot.set("Graph", h.b);
    // The difference that arose during the comparison must let the write through, so the slot now
    // holds b.
    EXPECT_EQ(objectOf(slot.get("Graph")), objectOf(h.b));
  }
}

TEST_F(Equality, TellsTheMembersOfAnEnumerationApartUnlessTheyWrapEqualValues) {
  // The members of Shade wrap no value, so nothing stored could tell Dark from Light; their
  // identity as members has to.
  host.writeClass("Shade", "class Shade [Enumeration]\nenum Dark\nenum Light");
  host.writeClass("Level",
                  "class Level [Enumeration] < int8\nenum Low(-1)\nenum Lowest(-1)\nenum High(1)");
  Value const dark = host.evaluate("Shade.Dark");
  Value const light = host.evaluate("Shade.Light");
  for (char const* function : {"isequal", "isequalwithequalnans"}) {
    EXPECT_FALSE(host.value(function, dark, light).isTrue()) << function;
    EXPECT_TRUE(host.value(function, light, host.evaluate("Shade.Light")).isTrue()) << function;
    // The arrays agree in the first element and differ in the second, which is enough to make them
    // unequal.
    EXPECT_FALSE(
        host.value(function, host.value("horzcat", dark, light), host.value("horzcat", dark, dark))
            .isTrue())
        << function;
  }
  EXPECT_FALSE(host.value("eq", dark, light).isTrue());

  // Low and Lowest are two names for -1 and therefore equal, while High wraps 1.
  EXPECT_TRUE(equal(host.evaluate("Level.Low"), host.evaluate("Level.Lowest")));
  EXPECT_FALSE(equal(host.evaluate("Level.Low"), host.evaluate("Level.High")));
}

TEST_F(Equality, LetsAnAbortSetWriteOfAnotherMemberOfAnEnumerationThrough) {
  host.writeClass("Shade", "class Shade [Enumeration]\nenum Dark\nenum Light");
  host.writeClass("Lamp", R"(
    class Lamp < gxsetget
    property Q [SetObservable, AbortSet]
    property T : Shade [SetObservable, AbortSet])");
  Value lamp = host.value("Lamp");
  Value const dark = host.evaluate("Shade.Dark");
  Value const light = host.evaluate("Shade.Light");
  // Q takes any value and T is declared as a Shade, so both the untyped and the typed write are
  // covered.
  for (char const* name : {"Q", "T"}) {
    int heard = 0;
    host.call("addlistener", lamp, name, "PostSet", host.function([&] { ++heard; }));
    lamp.set(name, dark);
    lamp.set(name, light);
    // Both writes were heard: Light was not mistaken for the Dark already there. Writing Light
    // again below leaves the count at 2, since that value is equal.
    EXPECT_EQ(heard, 2) << name;
    EXPECT_EQ(host.value("char", lamp.get(name)).text(), "Light") << name;
    lamp.set(name, host.evaluate("Shade.Light"));
    EXPECT_EQ(heard, 2) << name;
    // findobj tells the members apart in the same way: it finds the lamp by the member that it
    // holds and not by the other one.
    EXPECT_TRUE(host.value("findobj", lamp, name, dark).isEmpty()) << name;
    EXPECT_FALSE(host.value("findobj", lamp, name, light).isEmpty()) << name;
  }
}

TEST_F(Equality, OfMetadataArraysNeedsTheSameKindOfRecordForTheSameClassAndProperty) {
  host.writeClass("PrMeta",
                  "class PrMeta < handle\nproperty a\nproperty b\nmethod one(obj)\n"
                  "method two(obj)");
  host.writeClass("PrMetaOther", "class PrMetaOther < handle\nmethod one(obj)");
  Value const object = host.value("PrMeta");
  Value const other = host.value("PrMetaOther");
  // The positions matter to the check below: 0 is the class, 1 and 2 its properties, 3 and 4 its
  // methods, and 5 a method of the other class that shares its name with 3.
  auto const records = [&] {
    return std::vector<Value>{classArray("PrMeta"),
                              lookUp(object, "a"),
                              lookUp(object, "b"),
                              Value::adopt(table().findMethod(object.array(), "one")),
                              Value::adopt(table().findMethod(object.array(), "two")),
                              Value::adopt(table().findMethod(other.array(), "one"))};
  };
  // The methods of one class, whatever their names.
  auto const isMethodOfPrMeta = [](std::size_t i) { return i == 3 || i == 4; };
  std::vector<Value> const first = records();
  // Made separately, so that equal records are found equal by what they stand for and not by being
  // the same array.
  std::vector<Value> const second = records();
  for (std::size_t i = 0; i < first.size(); ++i) {
    for (std::size_t j = 0; j < second.size(); ++j) {
      // Records 3 and 4 count as equal although they name different methods, whereas 3 and 5 have
      // one name but belong to different classes and are unequal.
      bool const same = i == j || (isMethodOfPrMeta(i) && isMethodOfPrMeta(j));
      EXPECT_EQ(equal(first[i], second[j]), same) << i << " and " << j;
    }
  }
}

using Conversion = BridgeTest;

TEST_F(Conversion, AStructShowsAllThatCanBeRead) {
  host.writeClass("CvOpen", R"(
    class CvOpen < handle
    property a = 1
    property p [GetAccess=private] = 2
    property unreadable [Dependent]
  )");
  Value const object = host.value("CvOpen");
  Value const converted = Value::adopt(table().convert(object.array(), kQvStruct));
  // The private p is included. The dependent property has no get method to supply a value, so it
  // has no field.
  EXPECT_EQ(converted, Value::structure({{"a", 1}, {"p", 2}}));
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:structOnObject"));

  host.call("delete", object);
  // A deleted object raises an error here, where an empty array of objects is merely answered with
  // null.
  EXPECT_THAT([&] { table().convert(object.array(), kQvStruct); },
              Raises("VELKOR:class:InvalidHandle"));
  // Drops the warnings gathered so far, so that the check for none at the end sees only what the
  // last conversion gives.
  host.takeWarnings();

  // With the switch off the conversion is refused without noise: a null result and no warning.
  host.setFeature("ObjectToStructConversion", 0);
  // Another object system registers the switches again, and that leaves them as the user set them.
  droFreeDefaultObjectSystem(droMakeDefaultObjectSystem());
  EXPECT_EQ(table().convert(host.value("CvOpen").array(), kQvStruct), nullptr);
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());
}

TEST_F(Conversion, AStructHoldsThePropertyOfANameThatTheCallerMeans) {
  host.writeClass("CvBase", R"(
    class CvBase < dynamicprops
    property Twin [Access=private] = 1
    property Hid [Access=private] = 11
  )");
  host.writeClass("CvSub", "class CvSub < CvBase\nproperty Twin = 2");
  Value object = host.value("CvSub");
  // The private Hid of CvBase does not stand in the way of a dynamic property with the same name,
  // so the object has two of Hid as well as two of Twin.
  host.call("addprop", object, "Hid");
  object.set("Hid", 33);
  auto const converted = [&] { return Value::adopt(table().convert(object.array(), kQvStruct)); };
  // Outside code gets the subclass's Twin and the dynamic Hid. To the code of CvBase both names
  // mean its own private properties, so the same object gives 1 and 11.
  EXPECT_EQ(converted(), Value::structure({{"Twin", 2}, {"Hid", 33}}));
  host.runAs("CvBase", [&] {
    EXPECT_EQ(converted(), Value::structure({{"Twin", 1}, {"Hid", 11}}));
  });
  host.takeWarnings();
}

// Of several properties of one name a struct reads only the one that the caller means; where that
// read fails the name has no field, as for any property that cannot be read.
TEST_F(Conversion, AStructReadsOnlyThePropertyOfANameThatTheCallerMeans) {
  host.writeClass("SfBase",
                  "class SfBase < handle\nproperty P [Access=private] = 1\nmethod v = get.P(obj)");
  host.writeClass("SfSub", "class SfSub < SfBase\nproperty P = 2\nmethod v = get.P(obj)");
  std::string refusing;  // The class whose get method fails.
  std::string log;
  for (std::string const cls : {"SfBase", "SfSub"}) {
    // Copies `cls` into the lambda, which outlives this loop, while the log and the name of the
    // refusing class are shared by reference.
    host.bind(cls + ".get.P", [&, cls] {
      // Logged before the method can fail, so that a refused read leaves its trace too.
      log += cls + " ";
      if (refusing == cls) standin::raiseError("test:get", "No.");
      return cls == "SfBase" ? 1 : 2;
    });
  }
  Value const object = host.value("SfSub");
  auto const converted = [&] { return Value::adopt(table().convert(object.array(), kQvStruct)); };
  struct Case {
    char const* client;  ///< Null for code outside every class.
    char const* refusing;
    Value expected;
    char const* log;
  } const cases[] = {
      {nullptr, "", Value::structure({{"P", 2}}), "SfSub "},
      {nullptr, "SfSub", Value::structure({}), "SfSub "},
      {"SfBase", "", Value::structure({{"P", 1}}), "SfBase "},
      {"SfBase", "SfBase", Value::structure({}), "SfBase "},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.client ? c.client : "outside") + ", " + c.refusing);
    refusing = c.refusing;
    log.clear();
    if (c.client) {
      host.runAs(c.client, [&] { EXPECT_EQ(converted(), c.expected); });
    } else {
      EXPECT_EQ(converted(), c.expected);
    }
    // A single entry even where that read failed: the other class's P is not tried in its place.
    EXPECT_EQ(log, c.log);
  }

  // A dynamic property of the name hides the superclass's private one from the public.
  host.writeClass("SnHider", R"(
    class SnHider < dynamicprops
    property Hid [Access=private] = 1
    method v = get.Hid(obj)
  )");
  host.writeClass("SnHeir", "class SnHeir < SnHider");
  bool privateRead = false;
  // Records whether the hidden private property was read at all, which the resulting struct alone
  // could not show.
  host.bind("SnHider.get.Hid", [&] { return privateRead = true, 1; });
  Value heir = host.value("SnHeir");
  Value dynamic = host.value("addprop", heir, "Hid");
  dynamic.set("GetMethod", host.function([](Value) { standin::raiseError("test:get", "No."); }));
  // The dynamic property is the one meant, and its get method fails, so the name has no field.
  EXPECT_EQ(Value::adopt(table().convert(heir.array(), kQvStruct)), Value::structure({}));
  EXPECT_FALSE(privateRead);
  host.takeWarnings();
}

TEST_F(Conversion, AStructOfAHeterogeneousArrayShowsItsFirstElementAsADotReadsIt) {
  Value const parts = mixedParts();
  Value const converted = Value::adopt(table().convert(parts.array(), kQvStruct));
  // Both values come from the HtNut in front, including Size, which the class of the array does
  // not have. The HtBolt with its Mass of 2 leaves no trace.
  EXPECT_EQ(converted, Value::structure({{"Mass", 1}, {"Size", 3}}));
  host.takeWarnings();
}

TEST_F(Conversion, OtherClassesNeedAMethodThatKeepsItsWord) {
  host.writeClass("CvNumber", R"(
    class CvNumber
    method x = double(obj)
    method x = single(obj)
    method x = int8(obj)
  )");
  // Three methods named after types, of which only the first returns what its name promises: the
  // second gives a text and the third fails.
  host.bind("CvNumber.double", [] { return 7; });
  host.bind("CvNumber.single", [] { return "seven"; });
  host.bind("CvNumber.int8", [] { standin::raiseError("test:no", "No."); });
  Value const object = host.value("CvNumber");

  EXPECT_EQ(Value::adopt(table().convert(object.array(), kQvDouble)), Value(7));
  // A result of the wrong type, a method that raises, and a missing method, as for uint8 and cell,
  // all end in null. The error raised in int8 does not reach the caller.
  for (qvClassID const target : {kQvSingle, kQvInt8, kQvUint8, kQvCell}) {
    EXPECT_EQ(table().convert(object.array(), target), nullptr) << target;
  }
}

using Hooks = BridgeTest;

TEST_F(Hooks, TheHostsOwnHandlesAreConvertedOnTheirWayInAndOut) {
  // Static because the hooks are plain functions that cannot capture a local variable. It is
  // cleared first, as it would keep its text if the test ran again in one process.
  static std::string log;
  log.clear();
  // Chooses uint16 as the class of values that count as the host's own handles, which sets it
  // apart from uint8 below.
  zeloSetIsHandleFcn([](qvArray const* value) { return value->get_class_id() == kQvUint16; });
  zeloSetExtIntConvFcns([](qvArray*) { log += "out "; }, [](qvArray*) { log += "in "; });
  // The hooks belong to the process and not to the fixture, so they are taken out again however
  // the test ends.
  ScopeExit const unhook([] {
    zeloSetIsHandleFcn(nullptr);
    zeloSetExtIntConvFcns(nullptr, nullptr);
  });
  // The log is not cleared between the turns, so uint8 has to come first, while an empty log still
  // shows that neither hook ran. Then uint16 adds "in " and "out " in the order of the two calls.
  for (qvClassID const classID : {kQvUint8, kQvUint16}) {
    Value const value = Value::adopt(qvCreateNumericMatrix_730(1, 1, classID));
    zeloConvertArrayToInternalInPlace(value.array());
    zeloConvertArrayToExternalInPlace(value.array());
    EXPECT_EQ(log, classID == kQvUint16 ? "in out " : "");
  }
}

}  // namespace
}  // namespace zelo::test
