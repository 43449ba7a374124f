/*
 * Checks how handle objects behave under comparison, deletion, dynamic properties and events, by
 * calling the builtins through the test host and reading back their results. Listener callbacks
 * and bound methods report through the shared `log` or a local flag, so a test can prove both that
 * code ran and how often. GoogleTest builds a new fixture for each test, so log text does not
 * carry over between them.
 */
#include <functional>
#include <utility>

#include <tests/builtin/handle/handle_fixture.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo::test {
namespace {

class Handle : public HandleFixture {
 protected:
  Handle() { host.writeClass("Thing", "class Thing < dynamicprops\nproperty P"); }

  // Flattens the result to a list of 0 and 1, which drops its shape; where the shape matters, a
  // test asks the host directly and checks size().
  std::vector<double> compare(char const* how, Value const& a, Value const& b) {
    return host.value(how, a, b).numbers();
  }
};

TEST_F(Handle, ComparesByIdentityAndExpandsAScalar) {
  Value const a = make("Thing"), b = make("Thing");
  Value const h = row(a, b);
  EXPECT_THAT(compare("eq", h, a), ElementsAre(1, 0));
  EXPECT_THAT(compare("ne", a, h), ElementsAre(0, 1));
  EXPECT_THAT(compare("eq", h, row(b, b)), ElementsAre(0, 1));

  // Which of two objects sorts first is not fixed, so the test asks once and derives the rest. If
  // `a` is less, `gt` gives 0, 0 and `ge` gives 1, 0; if not, they give 0, 1 and 1, 1.
  double const less = host.value("lt", a, b).scalar();
  EXPECT_THAT(compare("lt", a, h), ElementsAre(0, less));
  EXPECT_THAT(compare("le", a, h), ElementsAre(1, less));
  EXPECT_THAT(compare("gt", a, h), ElementsAre(0, 1 - less));
  EXPECT_THAT(compare("ge", a, h), ElementsAre(1, 1 - less));
}

TEST_F(Handle, ComparesSizesEvenWithOperandsThatAreNoObjects) {
  Value const a = make("Thing");
  Value const h = row(a, a);
  EXPECT_THAT(compare("eq", 5, h), ElementsAre(0, 0));
  EXPECT_THAT(compare("ne", h, Value::row({1, 2})), ElementsAre(1, 1));
  EXPECT_THAT(host.value("eq", a, Value::matrix(0, 3, {})).size(), ElementsAre(0, 3));
  EXPECT_THAT([&] { compare("eq", h, host.value("vertcat", a, a)); },
              Raises("VELKOR:sizeMismatch"));
  EXPECT_THAT([&] { compare("lt", h, Value::row({1, 2, 3})); }, Raises("VELKOR:sizeMismatch"));

  // Only the rows and the columns that follow them are compared, so the dimensions may differ.
  Value const deep = host.value("cat", 3, h, h);
  Value const flat = row(a, make("Thing"), a, a);
  // `deep` is 1-by-2-by-2 and `flat` is 1-by-4: one row each, then 2 * 2 = 4 elements. `deep`
  // holds `a` four times and `flat` has another object in second place, hence the single 0 below.
  // The result takes the shape of the left operand.
  EXPECT_THAT(host.value("eq", deep, flat).size(), ElementsAre(1, 2, 2));
  EXPECT_THAT(compare("eq", deep, flat), ElementsAre(1, 0, 1, 1));
  EXPECT_THAT(host.value("ne", flat, deep).size(), ElementsAre(1, 4));
}

TEST_F(Handle, DeleteEndsEachObjectOnceAndLeavesItComparable) {
  Value const a = make("Thing"), b = make("Thing");
  Value const h = row(a, b);
  host.call("addlistener", a, "ObjectBeingDestroyed", host.function([&](Value source) {
    log += host.value("isvalid", source).isTrue() ? "valid" : "invalid";
  }));

  // Three requests reach `a`: two in one array and one more after its end. Just one event may come
  // of them, and isvalid must already be false when it fires, so the log holds a single "invalid".
  host.call("delete", row(a, a));
  host.call("delete", a);
  EXPECT_EQ(log, "invalid");
  EXPECT_THAT(host.value("isvalid", h).numbers(), ElementsAre(0, 1));
  EXPECT_THAT(compare("eq", h.at(0), a), ElementsAre(1));
}

TEST_F(Handle, ASubclassMayRestrictDeleteButNotRedefineIsvalid) {
  host.writeClass("Guarded", "class Guarded < handle\nmethod delete(obj) [Access=private]");
  host.writeClass("Liar", "class Liar < handle\nmethod tf = isvalid(obj)");
  Value const guarded = make("Guarded");
  EXPECT_THAT([&] { host.call("delete", guarded); }, Raises("VELKOR:class:MethodRestricted"));
  // Writing the class is accepted; the override is refused once an object of it is to be made.
  EXPECT_THAT([&] { make("Liar"); }, Raises("VELKOR:class:methodOverrideSealed"));
}

TEST_F(Handle, AddpropAddsToOneObjectAndFindpropFindsIt) {
  Value a = make("Thing");
  Value const b = make("Thing");
  // The callback looks up "x" itself, so the property must already be findable when PropertyAdded
  // fires.
  host.call("addlistener", a, "PropertyAdded", host.function([&](Value source) {
    log += host.value("findprop", source, "x").className();
  }));

  Value const property = host.value("addprop", a, "x");
  a.set("x", 3);
  EXPECT_EQ(a.get("x"), Value(3));
  EXPECT_EQ(log, "meta.DynamicProperty");
  EXPECT_EQ(host.value("findprop", a, "x"), property);
  EXPECT_EQ(host.value("findprop", b, "P").get("Name").text(), "P");

  // A name that is not found is no error but gives a 0-by-0 meta.property. This also shows that
  // adding "x" to `a` left `b`, of the same class, alone.
  Value const none = host.value("findprop", b, "x");
  EXPECT_EQ(none.className(), "meta.property");
  EXPECT_THAT(none.size(), ElementsAre(0, 0));

  // Any text is taken as it stands.
  host.call("addprop", b, "not a name!");
  EXPECT_EQ(host.value("findprop", b, "not a name!").get("Name").text(), "not a name!");
  EXPECT_THAT(host.value("findprop", a, "not a name!").size(), ElementsAre(0, 0));
}

TEST_F(Handle, AddpropRefusesTakenAndEmptyNamesAndDeletedObjects) {
  Value const a = make("Thing");
  // Each refusal must come before the event, so the log is still empty after all three attempts.
  host.call("addlistener", a, "PropertyAdded", logging("added"));
  EXPECT_THAT([&] { host.call("addprop", a, "P"); },
              Raises("VELKOR:class:PropertyInUse", "'P' is already defined as a property."));
  EXPECT_THAT([&] { host.call("addprop", a, ""); },
              Raises("VELKOR:class:EmptyDynamicPropName", testing::HasSubstr("class Thing:")));
  host.call("delete", a);
  EXPECT_THAT([&] { host.call("addprop", a, "Late"); }, Raises("VELKOR:class:InvalidHandle"));
  EXPECT_EQ(log, "");
}

TEST_F(Handle, AnElementWithoutAnObjectIsAnInvalidHandle) {
  Value const hollow = Value::adopt(omCreateZELOMatrix(1, 1, "Thing"));
  Value const callback = logging("");
  auto const invalid = Raises("VELKOR:class:InvalidHandle");
  EXPECT_THAT([&] { host.call("findprop", hollow, "P"); }, invalid);
  EXPECT_THAT([&] { host.call("addprop", hollow, "x"); }, invalid);
  EXPECT_THAT([&] { host.call("addlistener", hollow, "PropertyAdded", callback); }, invalid);
  EXPECT_THAT([&] { make("event.listener", hollow, "PropertyAdded", callback); },
              Raises("VELKOR:class:NotHandleCell"));
  EXPECT_FALSE(host.value("isvalid", hollow).isTrue());
}

// An object's end releases its properties, and so can run their delete methods. To what these do
// with the object, it is a deleted one, whose values are no longer there to read.
TEST_F(Handle, AnObjectWhoseDataAreGoingIsDeletedToTheCodeThatTheirReleaseRuns) {
  host.writeClass("GoOwner", "class GoOwner < gxsetget\nproperty Part\nproperty Tag = 1");
  host.writeClass("GoPart", "class GoPart < handle\nmethod delete(obj)");
  auto const raisesInvalidHandle = [](std::function<void()> const& action) {
    EXPECT_THAT(action, Raises("VELKOR:class:InvalidHandle"));
  };
  std::pair<char const*, std::function<void(Value&)>> const actions[] = {
      {"read", [&](Value& o) { raisesInvalidHandle([&] { o.get("Tag"); }); }},
      {"write", [&](Value& o) { raisesInvalidHandle([&] { o.set("Tag", 2); }); }},
      {"get", [&](Value& o) { raisesInvalidHandle([&] { host.value("get", o, "Tag"); }); }},
      {"get all", [&](Value& o) { raisesInvalidHandle([&] { host.value("get", o); }); }},
      {"set", [&](Value& o) { raisesInvalidHandle([&] { host.call("set", o, "Tag", 2); }); }},
      {"struct",
       [&](Value& o) {
         // Warnings from the conversion are dropped here, so that the check after the loop can
         // insist that no other action left one.
         raisesInvalidHandle([&] { host.value("struct", o); });
         host.takeWarnings();
       }},
      {"findobj", [&](Value& o) { EXPECT_TRUE(host.value("findobj", o, "Tag", 1).isEmpty()); }},
      {"isequal", [&](Value& o) { EXPECT_TRUE(host.value("isequal", o, o).isTrue()); }},
      {"display",
       [&](Value& o) { EXPECT_THAT(host.display(o, "o"), testing::HasSubstr("deleted")); }},
  };
  for (auto const& [name, action] : actions) {
    SCOPED_TRACE(name);
    Value owner = make("GoOwner");
    // The property holds the sole reference to the part, so deleting the owner releases it and
    // runs GoPart.delete while the owner's data are going. A local variable that also held the
    // part would keep it alive, and `ran` would stay false.
    owner.set("Part", make("GoPart"));
    bool ran = false;
    host.bind("GoPart.delete", [&](Value) {
      ran = true;
      action(owner);
    });
    host.call("delete", owner);
    EXPECT_TRUE(ran);
  }
  host.bind("GoPart.delete", {});
  EXPECT_THAT(host.takeWarnings(), IsEmpty());
}

}  // namespace
}  // namespace zelo::test
