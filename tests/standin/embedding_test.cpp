/*
 * Defines classes and functions as text files with C++ bodies and checks that they behave like
 * program code. A test writes a class file that declares properties, methods and events, binds
 * lambdas to method names, and then creates objects and calls methods through the host. Arguments
 * and results cross as Value, and failures arrive as exceptions with an identifier. Further tests
 * cover the expression reader, parse errors with their line numbers, and files that change while
 * the host is alive.
 */
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <standin/embedding/host.hpp>
#include <tests/support/raises.hpp>
#include <zelo/classdef/builder.hpp>

namespace standin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Account is a handle class, so deposit changes the caller's object and needs no output. Its bound
// body counts as code of the class, which is why it may set Balance although SetAccess is private.
void writeAccount(Host& host) {
  host.writeClass("Account", R"(
    class Account < handle
    property Balance [SetAccess='private', SetObservable] = 0
    event Overdrawn
    method deposit(obj, amount)
  )");
  host.bind("Account.deposit", [&](Value obj, Value amount) {
    obj.set("Balance", obj.get("Balance").scalar() + amount.scalar());
  });
}

TEST(Embedding, DrivesAClassFromItsFile) {
  Host host;
  writeAccount(host);

  Value account = host.call("Account");
  host.call("deposit", account, 5.0);
  EXPECT_EQ(account.get("Balance").scalar(), 5.0);
  EXPECT_THAT([&] { account.set("Balance", 1.0); }, Raises("VELKOR:class:SetProhibited"));
}

TEST(Embedding, CodeOfAClassAndItsAnonymousFunctionsHaveItsAccess) {
  Host host;
  writeAccount(host);
  Value account = host.call("Account");
  // One lambda serves both cases. What differs is where host.function wraps it: the access is
  // fixed at that moment and not when the handle is called.
  auto const reset = [](Value obj) { obj.set("Balance", 7); };

  Value inside;
  host.runAs("Account", [&] { inside = host.function(reset); });
  // The handle is called after runAs has ended and still has the access of Account.
  inside(account);
  EXPECT_EQ(account.get("Balance"), 7);
  EXPECT_THAT([&] { host.function(reset)(account); }, Raises("VELKOR:class:SetProhibited"));
}

TEST(Embedding, AHostLeavesNothingBehind) {
  auto const useAHost = [] {
    Host host;
    writeAccount(host);
    // The constant property makes the class itself hold an Account object, so that object can go
    // away only if the class is released with its host.
    host.writeClass("left.Behind", "class Behind\nproperty Held [Constant] = Account()");
    host.writeFunction("@double/leftBehind", {});
    host.call("deposit", host.evaluate("left.Behind.Held"), 1);
    host.call("leftBehind", 1);
  };
  // The first run takes care of whatever is allocated once and kept for the whole process. Only
  // growth during the second run then counts as a leak.
  useAHost();
  std::size_t const arrays = liveArrayCount();
  useAHost();
  EXPECT_EQ(liveArrayCount(), arrays);

  // The names must be unknown to a new host as well, or classes from one test would show up in the
  // next.
  Host host;
  EXPECT_TRUE(host.evaluate("?Account").isEmpty());
  EXPECT_TRUE(host.evaluate("?left.Behind").isEmpty());
  EXPECT_THAT([&] { host.call("leftBehind", 1); }, Raises("VELKOR:UndefinedFunction"));
}

TEST(Embedding, ConstructorsChainAndMethodsReachTheirSuperclass) {
  Host host;
  host.writeClass("ChainBase", R"(
    class ChainBase
    property Given
    method obj = ChainBase(varargin)
    method text = describe(obj)
  )");
  // The super line passes on the inputs by name. For ChainSub(1, 2, 3, 4), own is 1, first is 2
  // and varargin holds 3 and 4, so ChainBase receives 2, 'fixed', 3, 4 and stores them in Given.
  host.writeClass("ChainSub", R"(
    class ChainSub < ChainBase
    property Own
    method obj = ChainSub(own, first, varargin)
    super ChainBase(first, 'fixed', varargin)
    method text = describe(obj)
  )");
  host.bind("ChainBase.ChainBase",
            [](Value& obj, Values all) { obj.set("Given", Value::cell(all)); });
  // A body may take fewer inputs than its method declares: this one stops at own. The reference is
  // the object under construction, which is also the output.
  host.bind("ChainSub.ChainSub", [](Value& obj, Value own) { obj.set("Own", own); });
  host.bind("ChainBase.describe", [] { return "base"; });
  host.bind("ChainSub.describe", [&](Value obj) {
    return "sub of " + host.callSuper("ChainBase", "describe", obj).text();
  });

  Value const sub = host.call("ChainSub", 1, 2, 3, 4);
  EXPECT_EQ(sub.get("Own"), 1);
  EXPECT_THAT(sub.get("Given").cells(), ElementsAre(2, "fixed", 3, 4));
  EXPECT_EQ(host.call("describe", sub), "sub of base");
  // With a single input, first has no value for the super line to pass on, so the call is refused.
  EXPECT_THAT([&] { host.call("ChainSub", 1); }, Raises("VELKOR:minrhs"));
}

TEST(Embedding, AnOutputNamedLikeAnInputIsThatInputAndCopiesKeepTheirValue) {
  Host host;
  // The output obj has the name of an input, so it starts out as that input and the body changes
  // it through its Value reference.
  host.writeClass("Doubler", "class Doubler\nproperty X = 1\nmethod obj = set.X(obj, x)");
  // Setting X inside its own setter stores the value and does not call the setter again. Assigning
  // 4 therefore gives 8, where a repeated call would never end.
  host.bind("Doubler.set.X", [](Value& obj, Value x) { obj.set("X", 2 * x.scalar()); });

  Value const original = host.call("Doubler");
  Value copy = original;
  copy.set("X", 4);
  EXPECT_EQ(copy.get("X"), 8);
  // Besides showing that the copy is separate, the 1 shows that the declared default did not pass
  // through the setter, which would have made it 2.
  EXPECT_EQ(original.get("X"), 1);
}

TEST(Embedding, BodiesTakeRequiredOptionalAndRemainingInputs) {
  Host host;
  // The parameter types decide how inputs are handed out: Value is required, optional may be
  // absent, Values takes the rest, and Call gives access to the call itself.
  host.writeFunction("f", [](Value first, std::optional<Value> second, Values rest, Call& call) {
    return Values{first, second.value_or("none"), rest.size(), call.nargout};
  });
  EXPECT_THAT(host.values(4, "f", 1), ElementsAre(1, "none", 0, 4));
  // Values given as an argument is spread into separate inputs. The function gets 1, 2, 3, 4, so
  // second is 2 and two inputs remain. Three outputs are asked for, so the fourth is dropped.
  EXPECT_THAT(host.values(3, "f", 1, Values{2, 3, 4}), ElementsAre(1, 2, 2));
  EXPECT_THAT([&] { host.call("f"); }, Raises("VELKOR:minrhs"));
}

TEST(Embedding, EvaluatesExpressions) {
  Host host;
  host.writeClass("expr.Limits", "class Limits\nproperty Max [Constant] = 9\nproperty P = {3}");
  host.writeFunction("expr.twice", [](Value x) { return 2 * x.scalar(); });
  // The evaluator does not add: a bound expression is known by its text, also as an element of a
  // cell. That is why "2 + 2" is refused below.
  host.bindExpression("1 + 1", [] { return 2; });
  // Value::matrix takes its elements column by column, so rows 1 2 and 3 4 are written as 1, 3, 2,
  // 4. Blank text gives no value, which is written differently here from the empty array.
  std::pair<char const*, Value> const cases[] = {
      {"true", true},
      {"-2.5e1", -25},
      {"'it''s, [fine'", "it's, [fine"},
      {"[]", Value::empty()},
      {"[1 2; 3, 4]", Value::matrix(2, 2, {1, 3, 2, 4})},
      {"{1 + 1, {}, 'a'}", Value::cell({2, Value::cell({}), "a"})},
      {"expr.twice(expr.Limits.Max)", 18},
      {"expr.Limits().P", Value::cell({3})},
      {" ", Value()},
  };
  for (auto const& [text, expected] : cases) EXPECT_EQ(host.evaluate(text), expected) << text;

  // The last text is well balanced, so it is refused for its depth alone. A limit keeps nested
  // input from using up the stack.
  for (std::string const& text :
       {std::string("2 + 2"), std::string("'open"), std::string("{1,}"), std::string("f(1"),
        std::string(500, '{') + std::string(500, '}')}) {
    EXPECT_THAT([&] { host.evaluate(text); }, Raises("standin:badExpression")) << text;
  }
}

TEST(Embedding, AMalformedClassFileNamesItsLineAndLeavesNoClass) {
  Host host;
  std::pair<char const*, char const*> const cases[] = {
      {"class Other", "line 1: the class is not named as its file is"},
      {"class Broken\n\n# note\nfield X", "line 4: 'field' declares nothing"},
      {"class Broken\nproperty X [Hidden", "line 2: a quote or bracket is not closed"},
      {"class Broken\nmethod f(a b)", "line 2: 'a b' is not a name"},
      {"class Broken < handle\nsuper Base(1)", "line 2: 'Base' is not a superclass"},
  };
  for (auto const& [text, problem] : cases) {
    host.writeClass("Broken", text);
    EXPECT_THAT([&] { host.call("Broken"); },
                Raises("standin:parseError", HasSubstr(std::string("Broken.vk, ") + problem)));
    EXPECT_THAT([] { zelo::zeloVAPI_GetMetaObjectFromString("Broken"); },
                Raises("VELKOR:class:NoMetaData"));
  }
  // The earlier failures must not block the name once the file is valid.
  host.writeClass("Broken", "class Broken");
  EXPECT_EQ(host.call("Broken").className(), "Broken");
}

TEST(Embedding, AMarkerFollowedByNothingIsAParseError) {
  // The default in 'property P : = 1' must not be taken for the missing type, so the complaint is
  // about ':' and not about '='.
  Host host;
  std::pair<char const*, char const*> const cases[] = {
      {"class GapK <", "line 1: nothing stands after '<'"},
      {"class GapK\nproperty P :", "line 2: nothing stands after ':'"},
      {"class GapK\nproperty P : = 1", "line 2: nothing stands after ':'"},
      {"class GapK\nproperty P =", "line 2: nothing stands after '='"},
      {"class GapK\nproperty P [Hidden=] = 1", "line 2: nothing stands after '='"},
      {"class GapK\nmethod m(obj, x : )", "line 2: nothing stands after ':'"},
      {"class GapK\n\nmethod = m(obj)", "line 3: nothing stands before '='"},
  };
  for (auto const& [text, problem] : cases) {
    host.writeClass("GapK", text);
    EXPECT_THAT([&] { host.call("GapK"); },
                Raises("standin:parseError", HasSubstr(std::string("GapK.vk, ") + problem)))
        << text;
  }
  // Uses '<', ':' and '=' with something on both sides, to show that the check does not refuse
  // complete declarations.
  host.writeClass("GapK",
                  "class GapK < handle\nproperty P : double = 1\nmethod r = m(obj, x : double)");
  EXPECT_EQ(host.call("GapK").get("P"), 1);
}

TEST(Embedding, AnEditOrAnEarlierFileTakesEffectAtTheNextUse) {
  Host host;
  int loads = 0;
  host.onLoad = [&](std::string const&) { ++loads; };
  host.writeClass("Versioned", "class Versioned\nproperty V = 1");
  host.call("Versioned");
  EXPECT_EQ(host.call("Versioned").get("V"), 1);
  // The second call found the file unchanged and used the class already loaded, so the count stays
  // at 1.
  EXPECT_EQ(loads, 1);

  host.writeClass("Versioned", "class Versioned\nproperty V = 2");
  EXPECT_EQ(host.call("Versioned").get("V"), 2);

  Folder const earlier = host.makeFolder("earlier");
  earlier.writeClass("Versioned", "class Versioned\nproperty V = 3");
  // The folder goes in front of the host's own, so its file of the same name wins although the
  // older class is loaded.
  host.addPath(earlier);
  EXPECT_EQ(host.call("Versioned").get("V"), 3);
}

TEST(Embedding, FindsAPackageThatIsAddedToAKnownOne) {
  Host host;
  host.writeFunction("outer.first.f", [] { return 1; });
  EXPECT_EQ(host.call("outer.first.f"), 1);
  // The package outer is already known from the first call, so its new subpackage is found only if
  // its contents are looked at again.
  host.writeFunction("outer.second.f", [] { return 2; });
  EXPECT_EQ(host.call("outer.second.f"), 2);
}

}  // namespace
}  // namespace standin
