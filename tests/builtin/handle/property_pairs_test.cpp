// Abbreviated names and pairs, through their two users: `set`, which raises, and `findobj`.

#include <functional>

#include <tests/builtin/handle/handle_fixture.hpp>
#include <tests/support/native_class.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/types/repository.hpp>

namespace zelo::test {
namespace {

class PropertyPairs : public HandleFixture {
 protected:
  PropertyPairs() {
    // The names are chosen for their beginnings: "Col" can only mean Color and "In" only Ink,
    // while "Wid" fits both Width and Wide. Ink can be read by anyone but set only by the class.
    host.writeClass("Pen", R"(
      class Pen [TruncatedProperties] < gxsetget & dynamicprops
      property Name
      property Color
      property Width
      property Wide
      property Ink [SetAccess=private]
    )");
    host.writeClass("SmartPen", R"(
      class SmartPen [TruncatedProperties] < Pen & PartialPropNameFilter
      method full = filterAmbiguousPropName(obj, name) [Hidden]
    )");
  }

  /// An object of `className` whose dynamic property `name` holds `value`.
  Value withDynamic(char const* className, char const* name, double value) {
    Value object = make(className);
    host.call("addprop", object, name);
    object.set(name, value);
    return object;
  }
};

TEST_F(PropertyPairs, AnExactDynamicNameWinsOverAnAbbreviationInEachObject) {
  Value const a = named("Pen", "a"), b = named("Pen", "b");
  host.call("addprop", b, "Col");
  // The name is settled for each object by itself: `a` has no "Col", so it is short for Color,
  // while `b` has a dynamic property of just that name and its Color stays unset.
  host.call("set", row(a, b), "Col", 7);
  EXPECT_EQ(a.get("Color"), Value(7));
  EXPECT_EQ(b.get("Col"), Value(7));
  EXPECT_TRUE(b.get("Color").isEmpty());

  // An object that is listed twice is also returned twice. With "-property" below, the name must
  // match in full, so `a`, which has only Color, drops out.
  EXPECT_EQ(namesOf(host.value("findobj", row(a, b, a), "Col", 7)), "aba");
  EXPECT_EQ(namesOf(host.value("findobj", row(a, b), "-property", "Col")), "b");
}

// A class's private property on a subclass object, and outside code's dynamic property of the same
// name on it: the class's code means its own on every road, and outside code the dynamic one.
TEST_F(PropertyPairs, AClassMeansItsOwnPrivatePropertyOverAnObjectsDynamicOneOnEveryRoad) {
  host.writeClass("Keep",
                  "class Keep < gxsetget & dynamicprops\nproperty Hid [Access=private] = 11");
  host.writeClass("KeepSub", "class KeepSub < Keep");
  Value const plain = make("KeepSub");
  // This object now has two properties called "Hid": the private one of Keep, holding 11, and the
  // dynamic one, holding 33. `plain` has just the private one.
  Value const sub = withDynamic("KeepSub", "Hid", 33);
  host.runAs("Keep", [&] {
    EXPECT_EQ(host.value("findobj", sub, "Hid", 11), sub);
    // What the class answered for the first object holds for the second, whose dynamic one it
    // hides.
    EXPECT_EQ(host.value("findobj", row(plain, sub), "Hid", 11).count(), 2U);
  });

  struct Road {
    char const* form;
    std::function<void(Value const& objects, double value)> set;
  };
  Road const roads[] = {
      {"pairs",
       [&](Value const& objects, double value) { host.call("set", objects, "Hid", value); }},
      {"struct",
       [&](Value const& objects, double value) {
         host.call("set", objects, Value::structure({{"Hid", value}}));
       }},
      {"cells",
       [&](Value const& objects, double value) {
         host.call("set", objects, Value::cell({"Hid"}), Value::cell({value}));
       }},
  };
  double value = 40;
  for (Road const& road : roads) {
    SCOPED_TRACE(road.form);
    // Each form writes a new value, 41, 42 and 43 in turn, so a form that wrote nothing could not
    // pass on what the one before it left behind.
    ++value;
    host.runAs("Keep", [&] {
      road.set(row(plain, sub), value);
      EXPECT_EQ(sub.get("Hid"), Value(value));
      EXPECT_EQ(plain.get("Hid"), Value(value));
      EXPECT_EQ(host.value("get", sub, "Hid"), Value(value));
      EXPECT_EQ(host.value("findobj", sub, "Hid", value), sub);
      EXPECT_EQ(host.value("findobj", sub, "Hid", 33).count(), 0U);
    });
    // Back outside the class, the same name reads the dynamic property, which must still hold its
    // 33 after the class has written to its own.
    EXPECT_EQ(sub.get("Hid"), Value(33));
    EXPECT_EQ(host.value("findobj", sub, "Hid", 33), sub);
  }
}

// Where a superclass's private property hides a name, the name may abbreviate a property of the
// caller's class, or of the object's class, which keeps that answer for every caller. An object's
// dynamic property of just that name wins over the abbreviation all the same.
TEST_F(PropertyPairs, AnExactDynamicNameWinsWhereAPrivatePropertyHidesItOnEveryRoad) {
  host.writeClass("Stash", "class Stash < gxsetget & dynamicprops\nproperty Key [Access=private]");
  host.writeClass("Stasher", "class Stasher [TruncatedProperties] < Stash\nproperty KeyRing = 2");
  host.writeClass("StashSub", "class StashSub < Stasher");
  struct Case {
    char const* caller;  ///< Empty for the public.
    char const* objectClass;
  } const cases[] = {{"Stasher", "StashSub"}, {"", "Stasher"}};
  for (auto const& [caller, objectClass] : cases) {
    SCOPED_TRACE(objectClass);
    Value const plain = make(objectClass);
    Value const object = withDynamic(objectClass, "Key", 3);
    auto const check = [&] {
      // Key is private to Stash and hidden from this caller, so for `plain` it abbreviates
      // KeyRing, which starts at 2. `object` has a dynamic Key with 3. The set below therefore
      // writes 4 to KeyRing in `plain` and to Key in `object`, whose KeyRing stays 2.
      EXPECT_EQ(plain.get("Key"), Value(2));
      EXPECT_EQ(object.get("Key"), Value(3));
      EXPECT_EQ(host.value("get", object, "Key"), Value(3));
      EXPECT_EQ(host.value("findobj", row(plain, object), "Key", 3), object);
      host.call("set", row(plain, object), "Key", 4);
    };
    *caller ? host.runAs(caller, check) : check();
    EXPECT_EQ(plain.get("KeyRing"), Value(4));
    EXPECT_EQ(object.get("KeyRing"), Value(2));
    EXPECT_EQ(object.get("Key"), Value(4));
  }
}

TEST_F(PropertyPairs, AnAmbiguousNameIsAnErrorOnlyWhereErrorsAreWanted) {
  Value const pen = make("Pen");
  EXPECT_THAT([&] { host.call("set", pen, "Wid", 1); },
              Raises("VELKOR:class:AmbiguousProperty", "Ambiguous Pen property: 'Wid'."));
  EXPECT_THAT([&] { host.value("get", pen, "Wid"); },
              Raises("VELKOR:class:AmbiguousProperty", "Ambiguous Pen property: 'Wid'."));
  EXPECT_THAT([&] { host.call("set", pen, "Z", 1); }, Raises("VELKOR:class:InvalidProperty"));
  EXPECT_THAT([&] { host.value("get", pen, "Z"); }, Raises("VELKOR:class:PropertyNotFound"));
  // Width and Wide are both unset and so would match the empty value. That nothing is found shows
  // that the ambiguous name itself counts as no match, without an error.
  EXPECT_TRUE(host.value("findobj", pen, "Wid", Value::empty()).isEmpty());
}

TEST_F(PropertyPairs, AFilterSettlesAnAmbiguousName) {
  Value answer = "Wide";
  // Takes `answer` by reference, so the assignments further down change what the filter returns
  // without binding it again.
  host.bind("SmartPen.filterAmbiguousPropName", [&](Value, Value name) {
    log += name.text();
    return answer;
  });
  Value const pen = make("SmartPen");
  host.call("set", pen, "Wid", 2);
  EXPECT_EQ(pen.get("Wide"), Value(2));
  EXPECT_EQ(log, "Wid");

  // An empty answer means that the filter did not decide, and the name stays ambiguous. An answer
  // that is not text, like the 3 below, is reported as a fault of the filter instead.
  answer = Value::empty();
  EXPECT_THAT([&] { host.call("set", pen, "Wid", 2); }, Raises("VELKOR:class:AmbiguousProperty"));
  answer = 3;
  EXPECT_THAT([&] { host.value("get", pen, "Wid"); },
              Raises("VELKOR:class:InvalidReturnValue", testing::HasSubstr("class double")));
}

TEST_F(PropertyPairs, AValueCellHasOneRowOrOneForEachObject) {
  Value const a = make("Pen"), b = make("Pen");
  Value const names = Value::cell({"Name", "Color"});
  // Two rows of two values: `a` gets "a" and 1, `b` gets "b" and 2. Three objects with two rows
  // fit neither permitted shape, so the last call is refused.
  Value const rows = host.value("vertcat", Value::cell({"a", 1}), Value::cell({"b", 2}));
  host.call("set", row(a, b), names, rows);
  EXPECT_EQ(namesOf(row(a, b)), "ab");
  EXPECT_EQ(b.get("Color"), Value(2));
  EXPECT_THAT([&] { host.call("set", row(a, b, a), names, rows); },
              Raises("VELKOR:class:ValueCellDimension"));
}

TEST_F(PropertyPairs, SetAccessIsTestedAndNamesThePropertyAsWritten) {
  Value const pen = make("Pen");
  EXPECT_THAT([&] { host.call("set", pen, "In", 1); },
              Raises("VELKOR:class:SetProhibited",
                     "Setting the 'In' property of the 'Pen' class is not allowed."));
  // The same abbreviated name works here, because code of the class may set Ink.
  host.runAs("Pen", [&] { host.call("set", pen, "In", 1); });
  EXPECT_EQ(pen.get("Ink"), Value(1));
}

TEST_F(PropertyPairs, ATypeThatCannotBeConvertedToIsAnError) {
  NativeClass counter("PairCounter");
  counter.superclass("gxsetget").property("Count", "uint16 scalar");
  Value const object = make("PairCounter");
  host.call("set", object, "Count", 3);

  // Fetched before the removal, since the same conversion has to be put back afterwards. The
  // repository is reached through static functions and so outlives this test; the guard restores
  // the entry on leaving the block, even if an exception is thrown.
  ZELTypeConversion* const conversion = ZELTypeRepository::getConversion("any", "uint16 scalar");
  {
    ZELTypeRepository::removeConversion("any", "uint16 scalar");
    ScopeExit const restore(
        [&] { ZELTypeRepository::addConversion("any", "uint16 scalar", conversion); });
    EXPECT_THAT([&] { host.call("set", object, "Count", 4); }, Raises("VELKOR:class:MissingType"));
  }
  // The refused assignment must leave the earlier value in place.
  EXPECT_EQ(object.get("Count").scalar(), 3);
}

}  // namespace
}  // namespace zelo::test
