/*
 * Checks which objects findobj selects for a query and which queries it refuses. Most tests search
 * the same four objects, a to d, whose X and Y run through the four combinations of 0 and 1, and
 * compare the names found as one string: "cd" stands for X equal to 1 and "bd" for Y equal to 1.
 * The later tests turn to what happens around a search, such as the caller's access, callbacks
 * that fail or delete objects, and the bounds on nesting.
 */
#include <tests/builtin/handle/handle_fixture.hpp>

namespace zelo::test {
namespace {

Value cell(Values const& elements) { return Value::cell(elements); }

/// A cell array whose slots were never set.
Value unsetCells(std::size_t rows, std::size_t columns) {
  return Value::adopt(qvCreateCellMatrix_730(rows, columns));
}

class Findobj : public HandleFixture {
 protected:
  Findobj() {
    host.writeClass("Box", "class Box < dynamicprops\nmethod open(obj) [Access=protected]");
    // Stash and Secret hold the same value in all objects, so a query on them depends on
    // visibility alone. Label is typed as string and Name is not, which matters to the modifiers.
    host.writeClass("Crate", R"(
      class Crate < Box
      property Name
      property X
      property Y
      property Label : string
      property Stash [Hidden] = 1
      property Secret [GetAccess=private] = 1
      event Opened
    )");
    // The labels of a and b differ only in case, so a search that ignores case finds both.
    all = row(crate("a", 0, 0, "Red"), crate("b", 0, 1, "red"), crate("c", 1, 0, "green"),
              crate("d", 1, 1, "blue"));
  }

  Value crate(char const* name, int x, int y, char const* label) {
    Value object = named("Crate", name);
    object.set("X", x);
    object.set("Y", y);
    object.set("Label", label);
    return object;
  }

  std::string find(Values const& query) { return namesOf(host.value("findobj", all, query)); }

  void expectFinds(std::vector<std::pair<Values, char const*>> const& cases) {
    for (auto const& [query, found] : cases) {
      EXPECT_EQ(find(query), found) << testing::PrintToString(query);
    }
  }

  Value all;
};

TEST_F(Findobj, TakesPairsInEveryForm) {
  // A column of values under one name lists alternatives: an object matches if its Name is "a" or
  // "d".
  Value const column = host.value("vertcat", cell({"a"}), cell({"d"}));
  // An unknown property or a value of another type is a mismatch, not an error. After a name,
  // "-depth" is an ordinary value to compare. An empty structure finds nothing by itself, yet does
  // not restrict a condition that follows it.
  expectFinds({{{}, "abcd"},
               {{"X", 1}, "cd"},
               {{"X", 1, "Y", 0}, "c"},
               {{Value::structure({{"X", 0}, {"Y", 1}})}, "b"},
               {{"Name", "b", Value::structure({{"Y", 1}})}, "b"},
               {{cell({"X", "Y"}), cell({1, 1})}, "d"},
               {{cell({"Name"}), column}, "ad"},
               {{"Name", "-depth"}, ""},
               {{"X", Value::structure({{"X", 1}})}, ""},
               {{"Nothing", 1}, ""},
               {{"Label", 5}, ""},
               {{"Stash", 1}, "abcd"},
               {{Value::structure({})}, ""},
               {{Value::structure({}), "-isa", "Box"}, "abcd"}});

  // Changes c itself, since the array holds handles. A cell slot that was never set then compares
  // equal to its empty Y.
  all.at(2).set("Y", Value::empty());
  EXPECT_EQ(find({cell({"Y"}), unsetCells(1, 1)}), "c");
}

TEST_F(Findobj, CombinesByPrecedence) {
  // Adjacent pairs and "-and" bind tighter than "-or" and "-xor", which group from the right: X
  // xor (Y or Name c) is cd against bcd, which leaves "b". "-not" covers only the next condition.
  // An operator left open at the end counts as true on its right, so "-or" finds all four and
  // "-xor" finds those whose X is not 1.
  expectFinds({{{"X", 1, "-and", "-AND", "Y", 1}, "d"},
               {{"X", 1, "-or", "Y", 1}, "bcd"},
               {{"X", 1, "-xor", "Y", 1}, "bc"},
               {{"-not", "X", 1, "Y", 1}, "b"},
               {{"-not", "-not", "X", 1}, "cd"},
               {{"-not", cell({"X", 1, "Y", 1})}, "abc"},
               {{"-not", "-or", "X", 1, "Y", 1}, "abc"},
               {{"X", 1, "Y", 1, "-or", "Name", "a"}, "ad"},
               {{cell({"X", 1, "-or", "Y", 1}), "Name", "b"}, "b"},
               {{"X", 1, "-or", "Y", 1, "-xor", "Name", "d"}, "bcd"},
               {{"X", 1, "-xor", "Y", 1, "-or", "Name", "c"}, "b"},
               {{"X", 1, "-xor", "Y", 1, "-xor", "Name", "d"}, "bcd"},
               {{"-or", "X", 1}, "cd"},
               {{"X", 1, "-and"}, "cd"},
               {{"X", 1, "-or"}, "abcd"},
               {{"X", 1, "-xor"}, "ab"},
               {{"X", 1, "-or", Value::structure({})}, "cd"},
               {{"X", 1, "-xor", Value::structure({})}, ""},
               {{"-not", Value::structure({})}, ""},
               {{"-not"}, ""},
               {{"-not", "-regexp", "Label", "x"}, ""}});
}

TEST_F(Findobj, AGroupEndingInAnOpenAlternativeTakesWhatFollows) {
  Value const noPair = Value::structure({});
  // The pairs after the group fill its open alternative and are not added as a further condition:
  // the first case reads X or Y, "bcd", where a condition would leave "d". All pairs that follow
  // belong to it, so X or (Y and Name c) gives "cd".
  expectFinds({{{cell({"X", 1, "-or", noPair}), "Y", 1}, "bcd"},
               {{cell({"X", 1, "-xor", noPair}), "Y", 1}, "bc"},
               {{cell({"X", 1, "-or", cell({}), cell({})}), "Y", 1}, "bcd"},
               {{cell({"X", 1, "-or", noPair}), "-isa", "Crate"}, "abcd"},
               {{cell({"X", 1, "-or", noPair}), "-and", "Y", 1}, "bcd"},
               {{cell({"X", 1, "-or", noPair}), "Y", 1, "Name", "c"}, "cd"},
               {{"Name", "b", cell({"X", 1, "-or", noPair}), "Y", 1}, ""}});
}

TEST_F(Findobj, AModifierCoversTheNextPairsOnly) {
  // In the third case only the first pair is a pattern; "red" is then compared exactly, which
  // drops a. Adding "-nocase" to "-regexp" does not make the pattern ignore case, so "^r" misses
  // "Red". A group takes the modifier as a whole, and an "-isa" in between does not use it up.
  expectFinds({{{"-regexp", "Label", "e.$"}, "abc"},
               {{"-nocase", "Label", "RED"}, "ab"},
               {{"-regexp", "Label", "^.ed", "Label", "red"}, "b"},
               {{"-regexp", "Label", "^.ed", "Label", "r.d"}, ""},
               {{"-regexp", "-nocase", "Label", "^r"}, "b"},
               {{"-nocase", cell({"Label", "RED", "-or", "Label", "BLUE"})}, "ab"},
               {{"-nocase", "-isa", "Box", "Label", "BLUE"}, "d"},
               {{"-nocase", "Name", "A"}, ""}});
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());

  // Name holds no string object, so the pattern is not applied: a warning is given and the values
  // are compared as they are.
  EXPECT_EQ(find({"-regexp", "Name", "a"}), "a");
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:findobj:noregexp"));
}

TEST_F(Findobj, TestsClassesAndMembers) {
  host.call("addprop", all.at(1), "Extra");
  // "-class" wants the exact class, while "-isa" also accepts a superclass. "-property" leaves out
  // the hidden Stash, although a pair with its name does find it, and "-method" finds the
  // protected open but minds the case.
  expectFinds({{{"-class", "Crate"}, "abcd"},
               {{"-class", "Box"}, ""},
               {{"-class", host.evaluate("?Crate")}, "abcd"},
               {{"-isa", host.evaluate("?Box")}, "abcd"},
               {{"-isa", "NoSuchClass"}, ""},
               {{"-property", "Label"}, "abcd"},
               {{"-property", "Stash"}, ""},
               {{"-property", "Extra"}, "b"},
               {{"Extra", Value::empty()}, "b"},
               {{"-method", "open"}, "abcd"},
               {{"-method", "Open"}, ""},
               {{"-event", "Opened"}, "abcd"},
               {{"-event", "Closed"}, ""}});
}

TEST_F(Findobj, AsksFunctionsOfTheObjectOrOfAProperty) {
  Value const isPositive = host.function([](Value x) { return x.scalar() > 0; });
  // An error in the function counts as no match and leaves no warning, so only b is found.
  Value const failsUnlessB = host.function([](Value object) {
    if (object.get("Name").text() != "b") standin::raiseError("test:no", "no");
    return true;
  });
  expectFinds({{{"-function", "Y", isPositive}, "bd"},
               {{"-function", "Nothing", isPositive}, ""},
               {{"-function", failsUnlessB}, "b"},
               {{"-function", host.function([] {})}, ""}});
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());

  // A number is accepted by its truth, and text is no match. Both calls warn once for each object,
  // which makes the eight warnings below.
  EXPECT_EQ(find({"-function", "X", host.function([](Value x) { return x; })}), "cd");
  EXPECT_EQ(find({"-function", host.function([] { return "yes"; })}), "");
  EXPECT_EQ(host.takeWarningIds(),
            std::vector<std::string>(8, "VELKOR:findobj:FunctionHandleReturnValue"));
}

TEST_F(Findobj, RunningOutOfMemoryIsNoMismatch) {
  // This error identifier is the exception: it leaves the search and is not taken for a mismatch.
  Value const exhausted =
      host.function([] { standin::raiseError("VELKOR:class:OutOfMemory", "full"); });
  EXPECT_THAT([&] { find({"-function", exhausted}); }, Raises("VELKOR:class:OutOfMemory"));
}

TEST_F(Findobj, AFunctionMayKeepTheValueThatItIsGiven) {
  Value holder = make("Crate"), member = named("Crate", "kept"), kept;
  // The object refers to itself. Once member and holder are dropped, kept must still be a valid
  // reference of its own to it.
  member.set("X", member);
  holder.set("X", member);
  member = {};
  host.value("findobj", holder, "-function", "X", host.function([&](Value x) {
    kept = x;
    return true;
  }));
  holder = {};
  EXPECT_EQ(namesOf(kept), "kept");
}

TEST_F(Findobj, ReadsPropertiesAsItsCaller) {
  EXPECT_EQ(find({"Secret", 1}), "");
  // The private property is readable only while code of Crate runs; elsewhere the unreadable
  // property is simply a mismatch.
  host.runAs("Crate", [&] { log = find({"Secret", 1}); });
  EXPECT_EQ(log, "abcd");
}

TEST_F(Findobj, ReadsAnAbbreviationAsItsCallerMeansIt) {
  host.writeClass(
      "Keeper", "class Keeper [TruncatedProperties] < handle\nproperty Hoard [Access=private] = 1");
  host.writeClass("Heir", "class Heir < Keeper\nproperty Other = 2");
  Value const heir = host.value("Heir");
  // "Hoa" abbreviates the private Hoard. Outside Keeper it matches nothing, and inside Keeper it
  // is resolved even for an instance of the subclass.
  EXPECT_EQ(host.value("findobj", heir, "Hoa", 1).count(), 0U);
  host.runAs("Keeper", [&] { EXPECT_EQ(host.value("findobj", heir, "Hoa", 1), heir); });
}

TEST_F(Findobj, EveryReadIsClosedEvenIfTheComparisonFails) {
  host.writeClass("Dial", "class Dial < handle\nproperty V [GetObservable]");
  host.writeClass("Touchy", "class Touchy\nmethod tf = isequal(a, b)");
  host.bind("Touchy.isequal", [&] {
    log += "compared ";
    standin::raiseError("test:no", "no");
  });
  Value dial = make("Dial");
  dial.set("V", make("Touchy"));
  // PostGet must follow the read even though the comparison raises. That error is again only a
  // mismatch, so nothing is found.
  host.call("addlistener", dial, "V", "PostGet", logging("closed"));
  EXPECT_TRUE(host.value("findobj", dial, "V", make("Touchy")).isEmpty());
  EXPECT_EQ(log, "compared closed");
}

TEST_F(Findobj, SkipsDeletedObjectsAndSurvivesDeletionsByItsOwnQuery) {
  host.call("delete", all.at(0));
  EXPECT_EQ(find({}), "bcd");

  // The function deletes each object that it accepts. All three stay in the result, as deleted
  // handles in a column of class Crate.
  Value const found = host.value("findobj", all, "-function", host.function([&](Value object) {
    host.call("delete", object);
    return true;
  }));
  EXPECT_EQ(found.className(), "Crate");
  EXPECT_THAT(found.size(), ElementsAre(3, 1));

  // Every object is deleted by now, so the result is empty but keeps the class.
  Value const none = host.value("findobj", all);
  EXPECT_EQ(none.className(), "Crate");
  EXPECT_THAT(none.size(), ElementsAre(0, 0));
  // With no object to test, even an unknown option is not refused.
  EXPECT_TRUE(host.value("findobj", none, "-nonsense").isEmpty());
}

TEST_F(Findobj, RefusesMalformedQueries) {
  // Each malformed query is paired with its error identifier, less the common prefix. A logical
  // value does not pass for a number after "-depth", and a cell of names needs a cell of values of
  // matching width.
  for (auto const& refused : std::vector<std::pair<Values, std::string>>{
           {{"-nonsense"}, "findobj:InvalidOption"},
           {{"-regexp", "-or"}, "class:FindOperatorPrecedence"},
           {{"-depth"}, "findobj:DepthMustBeNumber"},
           {{"-depth", true}, "findobj:DepthMustBeNumber"},
           {{"-function", "X"}, "findobj:FunctionHandle"},
           {{"-function", 1}, "findobj:FunctionHandle"},
           {{"-isa"}, "findobj:ClassNeeded"},
           {{"-class", 1}, "findobj:InvalidClass"},
           {{"-property", 1}, "findobj:PropertyRequired"},
           {{"-method"}, "findobj:MethodRequired"},
           {{"-event", cell({})}, "findobj:EventRequired"},
           {{"X", 1, "Y"}, "findobj:IncompletePVPair"},
           {{unsetCells(1, 1)}, "findobj:IncompletePVPair"},
           {{1, 2}, "class:BadParamValuePairs"},
           {{cell({"X"}), unsetCells(0, 1)}, "class:BadParamValuePairs"},
           {{cell({"X", "Y"}), cell({1, 2, 3})}, "class:ParamValueCellMismatch"},
           {{cell({"X", "Y"}), unsetCells(2, 1)}, "class:ValueCellValue"},
           {{cell({"X", Value::empty()}), cell({1, 2})}, "class:EmptyParamCell"}}) {
    EXPECT_THAT([&] { find(refused.first); }, Raises("VELKOR:" + refused.second))
        << testing::PrintToString(refused.first);
  }
}

TEST_F(Findobj, ChainsMayBeOfAnyLengthButNestingIsBounded) {
  auto const repeated = [](Values const& unit, Values const& end) {
    Values query;
    // These units lie side by side in one query, so their number must not run into the nesting
    // bound. An even count of "-not" cancels out and leaves X equal to 1, "cd".
    for (int i = 0; i < 40'000; ++i) query.insert(query.end(), unit.begin(), unit.end());
    query.insert(query.end(), end.begin(), end.end());
    return query;
  };
  EXPECT_EQ(find(repeated({"-not"}, {"X", 1})), "cd");
  EXPECT_EQ(find(repeated({"-isa", "Box"}, {"X", 1})), "cd");
  // No object has the exact class Box, so each unit adds only false alternatives and the final
  // pair decides.
  EXPECT_EQ(find(repeated({"-class", "Box", "-or", "-class", "Box", "-xor"}, {"X", 1})), "cd");
  EXPECT_THAT([&] { find(repeated({"-not", "-or"}, {})); }, Raises("VELKOR:findobj:SyntaxErr"));

  Value group = cell({"X", 1});
  // Three hundred further levels of cells are still accepted; the second loop adds as many again
  // and crosses the bound, which raises a syntax error.
  for (int i = 0; i < 300; ++i) group = cell({group});
  EXPECT_EQ(find({group}), "cd");
  for (int i = 0; i < 300; ++i) group = cell({group});
  EXPECT_THAT([&] { find({group}); }, Raises("VELKOR:findobj:SyntaxErr"));
}

}  // namespace
}  // namespace zelo::test
