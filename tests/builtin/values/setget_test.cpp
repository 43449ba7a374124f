/*
 * Checks the set and get methods of classes derived from gxsetget: the shape of their results, how
 * names are resolved, who may read or write a property, and which errors come. Tests write small
 * classes into a host, call the methods by name and often compare the outcome with a read or write
 * by dot, which has to agree. Calls made through runAs count as code of the named class, so the
 * same call can mean another property inside it than outside. The form of a call matters as well:
 * host.value asks for an output, while host.call can leave it out and so make the lists print.
 */
#include <string>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <tests/builtin/values/die_type.hpp>
#include <tests/support/raises.hpp>

namespace zelo {
namespace {

using standin::Value;
using standin::Values;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class SetGet : public testing::Test {
 protected:
  SetGet() {
    // The properties cover the kinds of access that the lists must tell apart: A and B are open,
    // Fixed can be read but not set from outside, Secret can be neither, and Aside is reached by
    // its name but not listed.
    host.writeClass("Panel", R"(
      class Panel < gxsetget & dynamicprops
      property A = 0
      property B = 0
      property Fixed [SetAccess=private] = 5
      property Secret [GetAccess=private, SetAccess=private] = 6
      property Aside [Hidden] = 7)");
    one = host.value("Panel");
    two = host.value("Panel");
    // Panel is a handle class, so both refers to the same objects as one and two. What is set
    // through the array is seen through the single variables.
    both = host.value("horzcat", one, two);
  }

  /// `elements` column by column.
  Value cell(std::size_t rows, Values const& elements) {
    // The number of elements must be a multiple of rows. cell(2, {1, 3, 2, 4}) has the rows 1, 2
    // and 3, 4: one row for an object and one column for a property.
    return host.value("reshape", Value::cell(elements), rows, elements.size() / rows);
  }

  /// The root of a heterogeneous hierarchy, whose arrays may call only sealed methods.
  void writePart(std::string const& properties) {
    // The given properties go between the class line and the methods. set and get are redeclared
    // as sealed in the root, or a mixed array could not call them, and the bindings below pass
    // them on to gxsetget.
    host.writeClass("Part", "class Part < HeterogeneousHandle & gxsetget\n" + properties + R"(
      method obj = getDefaultObject() [Static]
      method set(obj, varargin) [Sealed]
      method value = get(obj, varargin) [Sealed])");
    host.bind("Part.set", [&](Values in) { host.callSuper("gxsetget", "set", in); });
    host.bind("Part.get", [&](standin::Call& call) {
      // The number of outputs is passed on because get behaves differently without one: it prints
      // its list.
      Value const get = host.value(standin::kGatewayNames[1], "get", "gxsetget");
      call.outputs = {get.invoke(call.inputs, call.nargout)};
    });
  }

  standin::Host host;
  Value one, two, both;
};

TEST_F(SetGet, SetTakesPairsStructsAndCells) {
  Value const names = Value::cell({"A", "B"});
  // The first row is for one and the second for two, so one gets A = 1 and B = 2, and two gets A =
  // 3 and B = 4. Setting yields no value, even when asked in a form that could return one.
  EXPECT_FALSE(host.call("set", both, names, cell(2, {1, 3, 2, 4})).hasValue());
  EXPECT_EQ(two.get("A"), Value(3));
  EXPECT_EQ(host.call("get", both, names), cell(2, {1, 3, 2, 4}));

  // A value outside a cell goes to both objects, text included.
  host.call("set", both, "A", "text");
  host.call("set", two, Value::structure({{"B", 9}}));
  EXPECT_EQ(host.value("get", both, names), cell(2, {"text", "text", 2, 9}));
}

TEST_F(SetGet, TheShapeOfGetFollowsItsArguments) {
  // A plain name gives the bare value, a name in a cell gives a cell, and several objects give a
  // cell with a row for each.
  EXPECT_EQ(host.value("get", one, "Aside"), Value(7));
  EXPECT_EQ(host.value("get", one, Value::cell({"Fixed"})), Value::cell({5}));
  EXPECT_EQ(host.value("get", both, "Fixed"), cell(2, {5, 5}));

  host.call("addprop", one, "Extra");
  host.call("set", one, "Extra", 8);
  EXPECT_EQ(host.value("get", one),
            Value::structure({{"A", 0}, {"B", 0}, {"Fixed", 5}, {"Extra", 8}}));
  two.set("B", 2);
  // For several objects the result is a column of structures, which share their fields. Extra
  // belongs to one alone and is therefore missing.
  Value const all = host.value("get", both);
  EXPECT_THAT(all.size(), ElementsAre(2, 1));
  EXPECT_EQ(all.at(1), Value::structure({{"A", 0}, {"B", 2}, {"Fixed", 5}}));
}

TEST_F(SetGet, NamesAreResolvedForEachObject) {
  host.call("addprop", one, "Extra");
  EXPECT_EQ(host.value("get", one, "Extra"), Value::empty());
  // The first object has Extra, but the second does not, and that is enough to refuse the call.
  EXPECT_THAT([&] { host.value("get", both, "Extra"); }, Raises("VELKOR:class:PropertyNotFound"));

  // The attribute lets a unique beginning stand for the name, in writing as in reading: "Na" and
  // "Nam" both mean Name.
  host.writeClass("Lenient", "class Lenient [TruncatedProperties] < gxsetget\nproperty Name");
  Value const lenient = host.value("Lenient");
  host.call("set", lenient, "Na", 3);
  EXPECT_EQ(host.value("get", lenient, "Nam"), Value(3));
}

TEST_F(SetGet, EmptyArrays) {
  Value const none = host.value("Panel.empty");
  // With no object to work on, the arguments are not checked: 42 and the unknown name "Zz" would
  // both be errors for a real object. A cell of two names still gives a result with two columns
  // and no rows.
  EXPECT_EQ(host.call("set", none, 42), Value::empty());
  EXPECT_EQ(host.value("get", none), Value::empty());
  EXPECT_EQ(host.value("get", none, "Zz"), Value::empty());
  EXPECT_THAT(host.value("get", none, Value::cell({"A", "Zz"})).size(), ElementsAre(0, 2));
  EXPECT_THAT([&] { host.call("setdisp", none); }, Raises("VELKOR:class:MissingObject"));
  host.call("getdisp", none);
  EXPECT_EQ(host.takeOutput(), "\nClass Panel has no gettable properties.\n");
}

TEST_F(SetGet, Errors) {
  Value const deleted = host.value("Panel");
  host.call("delete", deleted);
  // An unknown name has two errors in set: InvalidProperty when a value comes with it, and
  // PropertyNotFound when the call asks for the possible values. A property that may not be set
  // refuses both forms alike. The get of both fails here, though it works with an output, because
  // host.call asks for none and the printed list is for a single object. The 3x1 cell does not
  // fit, as two objects and one name need 2x1.
  struct {
    char const* method;
    Values arguments;
    char const* error;
  } const cases[] = {
      {"get", {one, "Zz"}, "VELKOR:class:PropertyNotFound"},
      {"get", {one, std::string(5000, 'A')}, "VELKOR:class:PropertyNotFound"},
      {"get", {one, "Secret"}, "VELKOR:class:GetProhibited"},
      {"get", {one, 42}, "VELKOR:class:InvalidArgument"},
      {"get", {one, Value::cell({"A", 1})}, "VELKOR:class:RequireCellStrings"},
      {"get", {one, "A", "B"}, "VELKOR:maxrhs"},
      {"get", {both}, "VELKOR:class:get:ScalarRequired"},
      {"get", {deleted, "A"}, "VELKOR:class:InvalidHandle"},
      {"set", {one, "Zz", 1}, "VELKOR:class:InvalidProperty"},
      {"set", {one, "Zz"}, "VELKOR:class:PropertyNotFound"},
      {"set", {one, "Fixed", 1}, "VELKOR:class:SetProhibited"},
      {"set", {one, "Fixed"}, "VELKOR:class:SetProhibited"},
      {"set", {one, 42}, "VELKOR:class:InvalidArgument"},
      {"set", {one, Value::structure({})}, "VELKOR:class:InvalidArgumentPVP"},
      {"set", {both, Value::cell({"A"}), cell(3, {1, 2, 3})}, "VELKOR:class:ValueCellDimension"},
      {"set", {both}, "VELKOR:class:ScalarObjectRequired"},
      {"set", {both, "A"}, "VELKOR:class:ScalarObjectRequired"},
      {"set", {deleted, "A", 1}, "VELKOR:class:InvalidHandle"},
  };
  for (auto const& c : cases) {
    EXPECT_THAT([&] { host.call(c.method, c.arguments); }, Raises(c.error))
        << c.method << testing::PrintToString(c.arguments);
  }
}

TEST_F(SetGet, WhatWasStoredBeforeAnErrorStays) {
  // The work goes object by object, with the pairs from left to right. For one, A is stored and
  // then "Zz" fails, so two is not reached and keeps its 0.
  EXPECT_THAT([&] { host.call("set", both, "A", 1, "Zz", 2); },
              Raises("VELKOR:class:InvalidProperty"));
  EXPECT_EQ(host.value("get", both, "A"), cell(2, {1, 0}));
}

TEST_F(SetGet, SetRefusesWhatTheDotRefuses) {
  host.writeClass("Typed", R"(
    class Typed < gxsetget
    property A = 0
    property V : double vector
    property C : cell scalar
    property O : Panel scalar
    property H : handle scalar)");
  Value typed = host.value("Typed");
  struct {
    char const* name;
    Value value;
    char const* error;
  } const cases[] = {
      {"V", host.value("zeros", 2, 2), "VELKOR:class:RequireVector"},
      {"V", host.value("int8", Value::row({0, 0, 0})), "VELKOR:class:RequireClass"},
      {"C", Value::cell({1, 2}), "VELKOR:class:RequireScalar"},
      {"O", 42, "VELKOR:class:RequireClass"},
      {"H", 42, "VELKOR:class:RequireClass"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name + (" = " + testing::PrintToString(c.value)));
    Value const before = typed.get(c.name);
    EXPECT_THAT([&] { typed.set(c.name, c.value); }, Raises(c.error));
    // The pair before the refused one is stored, which the 4 in A proves. The refused property
    // itself keeps the value it had.
    EXPECT_THAT([&] { host.call("set", typed, "A", 4, c.name, c.value); }, Raises(c.error));
    EXPECT_EQ(typed.get("A"), Value(4));
    EXPECT_THAT(
        [&] {
          host.call("set", typed, Value::structure({{c.name, c.value}}));
        },
        Raises(c.error));
    EXPECT_EQ(typed.get(c.name), before);
    // Back to the default, so that the 4 has to be stored anew in the next round.
    typed.set("A", 0);
  }
  // A value that the type takes goes on being taken by each object in turn.
  Value const both = host.value("horzcat", typed, host.value("Typed"));
  host.call("set", both, "V", Value::row({1, 2}));
  EXPECT_EQ(host.value("get", both, "V"), cell(2, {Value::row({1, 2}), Value::row({1, 2})}));
}

TEST_F(SetGet, SetListsThePossibleValues) {
  test::DieType die;
  host.writeClass("Game", "class Game < Panel\nproperty Roll : die");
  Value const game = host.value("Game");
  Value const choices = cell(3, {1, 2, 3});
  // Roll still has its default, which fails to convert. Listing the choices works because it does
  // not read the value.
  EXPECT_EQ(host.call("set", game, "Roll"), choices);

  host.call("addprop", game, "Extra");
  // An empty cell stands for a property without a finite list of values.
  Value const any = Value::cell({});
  // The properties of Game itself come first, then those inherited from Panel, then the dynamic
  // one. Fixed is missing because outside code may not set it.
  EXPECT_EQ(host.value("set", game),
            Value::structure({{"Roll", choices}, {"A", any}, {"B", any}, {"Extra", any}}));

  die.removeConversion();
  EXPECT_THAT([&] { host.value("get", game, "Roll"); }, Raises("VELKOR:class:MissingType"));
}

// Code of a class means its own private property where a subclass has one of the same name, and
// so do the lists of what it may get and set.
TEST_F(SetGet, AListHoldsThePropertyOfANameThatTheCallerMeans) {
  test::DieType die;
  // The two properties of the name can be told apart twice over: by value, 1 against 2, and by
  // type, since just the private one lists the numbers of the die.
  host.writeClass("Shade2", "class Shade2 < gxsetget\nproperty Twin : die [Access=private] = 1");
  host.writeClass("ShadeSub", "class ShadeSub < Shade2\nproperty Twin = 2");
  Value const sub = host.value("ShadeSub");
  Value const choices = cell(3, {1, 2, 3});
  host.runAs("Shade2", [&] {
    EXPECT_EQ(host.value("get", sub, "Twin"), Value(1));
    EXPECT_EQ(host.value("get", sub), Value::structure({{"Twin", 1}}));
    host.call("getdisp", sub);
    EXPECT_EQ(host.takeOutput(), "    Twin: 1\n");
    EXPECT_EQ(host.value("set", sub, "Twin"), choices);
    EXPECT_EQ(host.value("set", sub), Value::structure({{"Twin", choices}}));
  });
  EXPECT_EQ(host.value("get", sub), Value::structure({{"Twin", 2}}));
  EXPECT_EQ(host.value("set", sub), Value::structure({{"Twin", Value::cell({})}}));
}

// An exact name wins over the caller's abbreviation, whatever private property of the name lies
// further up: the object's property of the name is read, written, found and listed.
TEST_F(SetGet, AnExactNameWinsOverTheCallersAbbreviationOnEveryRoad) {
  // The two roots differ in whether a private Key lies above the class whose code asks. The result
  // has to be the same with it and without it.
  for (std::string const root : {"ExLocked", "ExOpen"}) {
    SCOPED_TRACE(root);
    std::string const mid = root + "Mid";
    std::string const sub = root + "Sub";
    host.writeClass(root, "class " + root + " < gxsetget" +
                              (root == "ExLocked" ? "\nproperty Key [Access=private] = 1" : ""));
    // To code of this class, "Key" could be short for KeyRing. The subclass below then adds a
    // property whose exact name is Key.
    host.writeClass(mid, "class " + mid + " [TruncatedProperties] < " + root +
                             "\nproperty KeyRing = 2\nmethod value = readKey(obj)");
    host.bind(mid + ".readKey", [](Value object) { return object.get("Key"); });
    host.writeClass(sub, "class " + sub + " < " + mid + "\nproperty Key = 3");
    Value object = host.value(sub);
    EXPECT_EQ(host.value("readKey", object), Value(3));
    host.runAs(mid, [&] {
      EXPECT_EQ(object.get("Key"), Value(3));
      EXPECT_EQ(host.value("get", object, "Key"), Value(3));
      EXPECT_EQ(host.value("findobj", object, "Key", 3), object);
      host.call("set", object, "Key", 7);
      EXPECT_EQ(host.value("get", object), Value::structure({{"Key", 7}, {"KeyRing", 2}}));
      EXPECT_THAT(host.value("set", object).fieldNames(), ElementsAre("Key", "KeyRing"));
      host.call("getdisp", object);
      EXPECT_EQ(host.takeOutput(), "        Key: 7\n    KeyRing: 2\n");
    });
    EXPECT_EQ(object.get("Key"), Value(7));
    // Had the name been taken as an abbreviation, the 7 would have gone into KeyRing.
    EXPECT_EQ(object.get("KeyRing"), Value(2));
  }
}

// Where the property that a name means to the caller is Hidden, the lists leave the name out rather
// than show another property of it.
TEST_F(SetGet, AListLeavesOutANameWhosePropertyItDoesNotShow) {
  host.writeClass("Veiled", R"(
    class Veiled < gxsetget
    property Twin [Access=private, Hidden] = 1
    property Open = 3)");
  host.writeClass("VeiledSub", "class VeiledSub < Veiled\nproperty Twin = 2");
  Value const sub = host.value("VeiledSub");
  host.runAs("Veiled", [&] {
    // Asked for by name, the Hidden property is still read. The list neither shows it nor falls
    // back on the subclass's public Twin of the same name.
    EXPECT_EQ(host.value("get", sub, "Twin"), Value(1));
    EXPECT_EQ(host.value("get", sub), Value::structure({{"Open", 3}}));
    EXPECT_THAT(host.value("set", sub).fieldNames(), ElementsAre("Open"));
    host.call("getdisp", sub);
    EXPECT_EQ(host.takeOutput(), "    Open: 3\n");
  });
  // To outside code the name means the subclass's property, which is not Hidden, so it is listed.
  EXPECT_EQ(host.value("get", sub), Value::structure({{"Twin", 2}, {"Open", 3}}));
}

TEST_F(SetGet, WithoutAnOutputTheListsArePrinted) {
  // Without an output, get prints what getdisp prints. An override of getdisp is used too, as the
  // class Shy below shows.
  host.call("get", one);
  EXPECT_EQ(host.takeOutput(), "        A: 0\n        B: 0\n    Fixed: 5\n");
  host.call("set", one);
  EXPECT_EQ(host.takeOutput(), "    A: [0x0 cell]\n    B: [0x0 cell]\n");

  host.writeClass("Shy", "class Shy < gxsetget\nmethod getdisp(obj)");
  bool overridden = false;
  host.bind("Shy.getdisp", [&] { overridden = true; });
  host.call("get", host.value("Shy"));
  EXPECT_TRUE(overridden);
  host.call("set", host.value("Shy"));
  EXPECT_EQ(host.takeOutput(), "\nClass Shy has no settable properties.\n");
}

TEST_F(SetGet, AccessIsTestedAgainstTheClassThatDefinesAProperty) {
  // The four properties separate the cases: Own is Upper's alone, Twin is repeated in the
  // subclass, Shared is open to subclasses, and Guarded may be written by anyone but read only by
  // Upper.
  host.writeClass("Upper", R"(
    class Upper < gxsetget
    property Own [GetAccess=private, SetAccess=private] = 1
    property Twin [GetAccess=private, SetAccess=private] = 2
    property Shared [GetAccess=protected, SetAccess=protected] = 3
    property Guarded [GetAccess=private] = 5)");
  host.writeClass("Lower", "class Lower < Upper\nproperty Twin = 4");
  Value const lower = host.value("Lower");

  host.runAs("Lower", [&] {
    EXPECT_EQ(host.value("get", lower), Value::structure({{"Twin", 4}, {"Shared", 3}}));
    // Guarded is in this list though not in the one above, because reading and writing are judged
    // separately.
    EXPECT_THAT(host.value("set", lower).fieldNames(), ElementsAre("Twin", "Shared", "Guarded"));
    EXPECT_THAT([&] { host.value("get", lower, "Guarded"); }, Raises("VELKOR:class:GetProhibited"));
  });
  host.runAs("Upper", [&] {
    // As by a dot, its own Twin, which Lower's hides from everyone else.
    EXPECT_EQ(host.value("get", lower, "Twin"), Value(2));
    EXPECT_EQ(host.value("get", lower, Value::cell({"Twin"})), Value::cell({2}));
    // The write goes to Upper's private Twin. The subclass's Twin keeps its 4, which the last line
    // of the test confirms from outside.
    host.call("set", lower, "Twin", 7);
    EXPECT_EQ(lower.get("Twin"), Value(7));
    EXPECT_EQ(host.value("get", lower, "Shared"), Value(3));
    EXPECT_THAT(host.value("set", lower, "Shared").cells(), IsEmpty());
    // Twin stands first, where the subclass's property has its place, although to Upper the name
    // means its own property.
    EXPECT_THAT(host.value("get", lower).fieldNames(),
                ElementsAre("Twin", "Own", "Shared", "Guarded"));
  });
  EXPECT_EQ(host.value("get", lower, "Twin"), Value(4));
}

TEST_F(SetGet, AClassAbbreviatesItsOwnPrivatePropertyOnASubclassAsTheDotDoes) {
  host.writeClass("IBase", R"(
    class IBase [TruncatedProperties] < gxsetget
    property Secret [Access=private] = 1)");
  // The subclass does not have the attribute itself. The abbreviation works because the calling
  // class, IBase, has it.
  host.writeClass("ISub", "class ISub < IBase\nproperty Other = 2");
  Value const sub = host.value("ISub");

  host.runAs("IBase", [&] {
    EXPECT_EQ(sub.get("Sec"), Value(1));
    EXPECT_EQ(host.value("get", sub, "Sec"), Value(1));
    EXPECT_EQ(host.value("get", sub, Value::cell({"Sec"})), Value::cell({1}));
    host.call("set", sub, "Sec", 5);
    EXPECT_EQ(sub.get("Secret"), Value(5));
    host.call("set", sub, Value::structure({{"Sec", 6}}));
    EXPECT_EQ(sub.get("Secret"), Value(6));
    EXPECT_THAT(host.value("set", sub, "Sec").cells(), IsEmpty());
  });
  // To other code the private property is not a candidate for the abbreviation, so the error says
  // that nothing was found, not that access is refused.
  EXPECT_THAT([&] { host.value("get", sub, "Sec"); }, Raises("VELKOR:class:PropertyNotFound"));
}

TEST_F(SetGet, AReadThatEachObjectResolvesIsRefusedInTheWordsOfTheDot) {
  host.writeClass("Vault", R"(
    class Vault < gxsetget
    property Guarded [GetAccess=protected] = 1)");
  host.writeClass("Annex", "class Annex [TruncatedProperties] < Vault & dynamicprops");
  Value annex = host.value("Annex");
  // The access is changed on what addprop returns, which describes the new property, and not on
  // the object.
  host.value("addprop", annex, "Extra").set("GetAccess", "private");

  // An abbreviation and a dynamic property are looked up for each object; refused, they are named
  // as the dot names them.
  std::pair<char const*, char const*> const cases[] = {{"Guar", "Vault"}, {"Extra", "instance"}};
  for (auto const& [name, owner] : cases) {
    // A dynamic property has no class that defines it, so the message speaks of the 'instance'
    // class. The words must be the same by dot, by name and by a name in a cell.
    auto const refused = Raises("VELKOR:class:GetProhibited",
                                HasSubstr(std::string("property of the '") + owner + "' class"));
    EXPECT_THAT([&] { annex.get(name); }, refused);
    EXPECT_THAT([&] { host.value("get", annex, name); }, refused);
    EXPECT_THAT([&] { host.value("get", annex, Value::cell({name})); }, refused);
  }
}

TEST_F(SetGet, AccessorsAndListenersRun) {
  host.writeClass("Watched", R"(
    class Watched < gxsetget
    property X [GetObservable, SetObservable] = 0
    method set.X(obj, value))");
  // The inner write stores the doubled value, 8 for 4, without calling the set method again. It
  // sends no events of its own either, as PreSet and PostSet are heard once.
  host.bind("Watched.set.X", [](Value& obj, Value x) { obj.set("X", 2 * x.scalar()); });
  Value const watched = host.value("Watched");
  std::vector<std::string> heard;
  for (std::string const event : {"PreGet", "PostGet", "PreSet", "PostSet"}) {
    host.call("addlistener", watched, "X", event,
              host.function([&heard, event] { heard.push_back(event); }));
  }
  host.call("set", watched, "X", 4);
  EXPECT_EQ(host.value("get", watched, "X"), Value(8));
  EXPECT_THAT(heard, ElementsAre("PreSet", "PostSet", "PreGet", "PostGet"));
}

TEST_F(SetGet, AnObjectThatGetReturnsOutlivesItsHolder) {
  Value holder = host.value("Panel");
  host.call("set", holder, "A", Value::cell({host.value("Panel")}));
  // The cell inside holder has the one other reference to this object. When holder goes, the
  // returned handle alone must keep the object alive.
  Value const held = host.value("get", holder, "A").cells().at(0);
  holder = {};
  EXPECT_TRUE(host.value("isvalid", held).isTrue());
}

TEST_F(SetGet, AHeterogeneousArrayOffersOnlyWhatItsClassHas) {
  writePart("property Mass = 1");
  host.writeClass("Nut", "class Nut < Part\nproperty Size");
  host.writeClass("Bolt", "class Bolt < Part\nproperty Size");
  Value const parts = host.value("horzcat", host.value("Nut"), host.value("Bolt"));

  host.call("set", parts, "Mass", 2);
  EXPECT_EQ(host.value("get", parts, "Mass"), cell(2, {2, 2}));
  // The matcher is made anew for each use.
  auto const refused = [] { return Raises("VELKOR:class:InvalidHeterogeneousProperty"); };
  // Both element classes have a Size, but the array's class, Part, does not. Having the name in
  // common is not enough, and in a cell one such name spoils the whole request.
  EXPECT_THAT([&] { host.call("set", parts, "Size", 2); }, refused());
  EXPECT_THAT([&] { host.value("get", parts, "Size"); }, refused());
  EXPECT_THAT([&] { host.value("get", parts, Value::cell({"Mass", "Size"})); }, refused());
}

TEST_F(SetGet, AnAbstractPropertyOfAHeterogeneousArrayIsReadFromEachElement) {
  // Part declares Mass without a value. The subclasses define it with different ones, so the
  // results show that it is read from the element and not from the root.
  writePart("property Mass [Abstract]");
  host.writeClass("Nut", "class Nut < Part\nproperty Mass = 1");
  host.writeClass("Bolt", "class Bolt < Part\nproperty Mass = 2");
  Value const parts = host.value("horzcat", host.value("Nut"), host.value("Bolt"));

  EXPECT_EQ(host.value("get", parts, "Mass"), cell(2, {1, 2}));
  EXPECT_EQ(host.value("get", parts, Value::cell({"Mass"})), cell(2, {1, 2}));
  host.call("set", parts, "Mass", 5);
  EXPECT_EQ(host.value("get", parts, "Mass"), cell(2, {5, 5}));
  // Read from the single object, the value is the same, so the array's set reached the element's
  // own property.
  EXPECT_EQ(host.value("get", parts.at(1), "Mass"), Value(5));
  Value const all = host.value("get", parts);
  EXPECT_THAT(all.fieldNames(), ElementsAre("Mass"));
  EXPECT_EQ(all.at(1), Value::structure({{"Mass", 5}}));
}

}  // namespace
}  // namespace zelo
