// The host's built-in functions.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <tests/support/raises.hpp>

namespace standin {
namespace {

/// The chain of subscripts `(arguments)`, `{arguments}` or `.name`, as an expression.
std::string level(std::string const& type, std::string const& subs) {
  // The result is source text, not a value, so type and subs must already be valid source when
  // they are pasted in. A quote inside type would end the literal early.
  return "struct('type', '" + type + "', 'subs', " + subs + ")";
}
// The braces put the subscripts into a single cell, so several of them stay together: paren("2,
// ':'") gives struct('type', '()', 'subs', {2, ':'}). This needs struct to store a cell as one
// field value, as field c of the disp test shows.
std::string paren(std::string const& subscripts) { return level("()", "{" + subscripts + "}"); }
std::string brace(std::string const& subscripts) { return level("{}", "{" + subscripts + "}"); }
std::string dot(std::string const& name) { return level(".", "'" + name + "'"); }
// Joins two levels into a struct array that is applied from left to right. With {1, struct('a',
// 'text')}, brace("2") first picks the struct, then dot("a") reads 'text' from it.
std::string then(std::string const& a, std::string const& b) {
  return "horzcat(" + a + ", " + b + ")";
}

std::string ref(std::string const& array, std::string const& chain) {
  return "subsref(" + array + ", " + chain + ")";
}
// The assignment returns the changed array. The text "[]" as value deletes the chosen elements
// instead of storing an empty one: removing 1 and 3 from [1 2 3] leaves 2.
std::string asgn(std::string const& array, std::string const& chain, std::string const& value) {
  return "subsasgn(" + array + ", " + chain + ", " + value + ")";
}

using Cases = std::vector<std::pair<std::string, std::string>>;

TEST(Builtins, GiveTheExpectedValues) {
  Host host;
  // The cases pin conversion and growth. Joining 2.6 with an int8 rounds it to 3, and uint8 clamps
  // -1 to 0 and 300 to 255 while NaN becomes 0. Growing [1 2] to reach row 2, column 3 with filler
  // 8 sets every new element but the assigned 5 to 8.
  Cases const cases = {
      {ref("[1 2; 3 4]", paren("2, ':'")), "[3 4]"},
      {ref("[1 2; 3 4]", paren("':'")), "[1; 3; 2; 4]"},
      {ref("[5; 6; 7]", paren("[3 1]")), "[7; 5]"},
      {ref("[5 6 7]", paren("gt([5 6 7], 5)")), "[6 7]"},
      {ref("{1, struct('a', 'text')}", then(brace("2"), dot("a"))), "'text'"},
      {ref("@plus", paren("1, 2")), "3"},
      {asgn("[]", paren("3"), "int8(7)"), "int8([0 0 7])"},
      {asgn("[1 2]", paren("2, ':'"), "9"), "[1 2; 9 9]"},
      {asgn("[1 2 3]", paren("[1 3]"), "[]"), "2"},
      {asgn("[1 2; 3 4]", paren("':', 1"), "[]"), "[2; 4]"},
      {asgn("{1}", brace("3"), "'x'"), "{1, [], 'x'}"},
      {asgn("[]", then(dot("a"), paren("2")), "5"), "struct('a', [0 5])"},
      {"_subsasgnwithfiller([1 2], " + paren("2, 3") + ", 5, 8)", "[1 2 8; 8 8 5]"},
      {"horzcat([], true, 2.6, int8(1))", "int8([1 3 1])"},
      {"vertcat([1 2], [3 4; 5 6])", "[1 2; 3 4; 5 6]"},
      {"vertcat()", "[]"},
      {"horzcat({1}, 'two', [])", "{1, 'two'}"},
      {"size(cat(3, [1 2], [3 4]))", "[1 2 2]"},
      {"size(cat(3, [1 2], cat(3, [3 4], [5 6])))", "[1 2 3]"},
      {"size(horzcat(cat(3, [1; 2], [3; 4]), cat(3, [5 6; 7 8], [9 10; 11 12])))", "[2 3 2]"},
      {ref("horzcat(struct('a', 1, 'b', 2), struct('b', 3, 'a', 4))", then(paren("2"), dot("a"))),
       "4"},
      {"transpose([1 2 3; 4 5 6])", "[1 4; 2 5; 3 6]"},
      {"permute(cat(3, [1 2], [3 4]), [3 2 1])", "[1 2; 3 4]"},
      {"reshape([1 2 3 4], 2, 2)", "[1 3; 2 4]"},
      {"sort([3 NaN; 1 2])", "[1 2; 3 NaN]"},
      {"double(uint8([-1 2.5 300 NaN]))", "[0 3 255 0]"},
      {"fieldnames(struct('a', 1, 'b', 2))", "transpose({'a', 'b'})"},
  };
  // Both texts go through the evaluator, so values are compared and not their printed form. The
  // sort case needs Value equality to treat NaN as equal to NaN.
  for (auto const& [expression, expected] : cases) {
    EXPECT_EQ(host.evaluate(expression), host.evaluate(expected)) << expression;
  }
}

TEST(Builtins, RefuseWhatDoesNotFit) {
  Host host;
  Cases const cases = {
      {ref("[1 2]", paren("3")), "VELKOR:indexOutOfBounds"},
      {ref("[1 2]", paren("0")), "VELKOR:badIndex"},
      {ref("[1 2]", dot("a")), "VELKOR:noSuchMember"},
      {asgn("[1 2; 3 4]", paren("5"), "1"), "VELKOR:indexOutOfBounds"},
      {asgn("[1 2]", paren("1"), "[1 2]"), "VELKOR:sizeMismatch"},
      {"vertcat([1 2], 3)", "VELKOR:sizeMismatch"},
      {"horzcat(struct('a', 1), struct('b', 1))", "VELKOR:classMismatch"},
      {"horzcat([1 2], cat(3, [3 4], [5 6]))", "VELKOR:sizeMismatch"},
      {"horzcat(cat(3, [3 4], [5 6]), [1 2])", "VELKOR:sizeMismatch"},
      // A part that does not fit in size is refused only after every part has been conformed.
      {"horzcat(vertcat(struct('a', 1), struct('a', 2)), struct('a', 3), struct('b', 1))",
       "VELKOR:classMismatch"},
      {"reshape([1 2], 3, 1)", "VELKOR:sizeMismatch"},
      {"double({1})", "VELKOR:invalidConversion"},
      {"transpose()", "VELKOR:minrhs"},
  };
  // The pair stays whole because the lambda captures it, which C++17 does not allow for structured
  // bindings.
  for (auto const& c : cases) {
    EXPECT_THAT([&] { host.evaluate(c.first); }, Raises(c.second)) << c.first;
  }
}

TEST(Builtins, DispSummarisesTheFieldsOfAStruct) {
  Host host;
  // Names are aligned on their colons, so 'text' gets four leading spaces and 'n' seven. A small
  // matrix is printed in place, while a cell shows just its size and class.
  host.call("disp", host.evaluate("struct('n', 1.5, 'row', [1 2], 'text', 'a', 'c', {1, 2})"));
  EXPECT_EQ(host.takeOutput(),
            "       n: 1.5\n     row: [1 2]\n    text: 'a'\n       c: [1x2 cell]\n");
}

TEST(Builtins, KeepValueObjectsApartAndFillGapsWithDefaults) {
  Host host;
  host.writeClass("BuiltinsPoint", "class BuiltinsPoint\nproperty X = 1");
  // Assigning element 3 of an empty array leaves elements 1 and 2 to be filled with default
  // objects, whose X is 1.
  std::string const three = asgn("[]", paren("3"), "BuiltinsPoint()");
  Value const points = host.evaluate(three);
  // The array is already a Value, so it is passed as an argument and just the subscripts are
  // evaluated from text. Subscripts count from 1 and at() from 0, so paren("2") changes at(1).
  Value const changed =
      host.value("subsasgn", points, host.evaluate(then(paren("2"), dot("X"))), 5);
  EXPECT_EQ(changed.at(0).get("X"), Value(1));
  EXPECT_EQ(changed.at(1).get("X"), Value(5));
  // The class does not derive from handle, so changing the result must leave the source array as
  // it was.
  EXPECT_EQ(points.at(1).get("X"), Value(1));
  EXPECT_THAT(host.value("fieldnames", points).texts(), testing::ElementsAre("X"));
  EXPECT_THAT([&] { points.at(0).get("Y"); }, Raises("VELKOR:class:InvalidProperty"));
}

}  // namespace
}  // namespace standin
