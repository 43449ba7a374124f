#include <cstdint>
#include <limits>
#include <string>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <standin/sendra/control.hpp>
#include <tests/support/raises.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {
namespace {

using standin::Value;
using standin::Values;
using testing::ElementsAre;
using testing::HasSubstr;

Value subscript(char const* type, Value const& subs) {
  return Value::structure({{"type", type}, {"subs", subs}});
}

Value parentheses(Values const& indices) { return subscript("()", Value::cell(indices)); }

/// An object of the class that wraps just `data`.
MATCHER_P2(Wraps, className, data, "") {
  Value const wrapped = Value::share(omGetUnderlyingArray(arg.array()));
  *result_listener << "which wraps " << wrapped;
  return arg.className() == className && wrapped == Value(data);
}

class ValueClasses : public testing::Test {
 protected:
  ValueClasses() { derive("Meters", "double"); }

  /// A subclass whose constructor passes its arguments on.
  void derive(std::string const& name, std::string const& base, std::string const& members = "") {
    host.writeClass(name, "class " + name + " < " + base + "\nmethod obj = " + name +
                              "(varargin)\nsuper " + base + "(varargin)\n" + members);
  }

  Value meters(std::vector<double> const& numbers) {
    return host.value("Meters", Value::row(numbers));
  }

  standin::Host host;
};

TEST_F(ValueClasses, NumbersAndLogicalsCanBeSubclassed) {
  for (std::string const base : {"double", "single", "int8", "uint8", "int16", "uint16", "int32",
                                 "uint32", "int64", "uint64", "logical"}) {
    std::string const name = "Sub_" + base;
    derive(name, base);
    Value const plain = host.value(base, Value::row({1, 0}));
    Value const object = host.value(name, Value::row({1, 0}));
    EXPECT_THAT(object, Wraps(name, plain));
    EXPECT_THAT(host.value(name), Wraps(name, host.value(base)));
    EXPECT_EQ(host.value(base, object), plain);
    EXPECT_TRUE(object.isa(base));
    EXPECT_FALSE(object.isa("handle"));
  }
}

TEST_F(ValueClasses, TheOthersAreSealed) {
  for (std::string const base : {"char", "cell", "struct", "function_handle"}) {
    derive("Sub_" + base, base);
    EXPECT_THAT([&] { host.value("Sub_" + base); }, Raises("VELKOR:class:sealed")) << base;
  }
}

TEST_F(ValueClasses, EmptyMakesPlainArrays) {
  for (std::string const name : {"double", "uint8", "logical", "char", "cell", "struct"}) {
    Value const empty = host.value(name + ".empty", 0, 5);
    EXPECT_EQ(empty.className(), name);
    EXPECT_NE(empty.array()->get_class_id(), kQvOpaque);
    EXPECT_THAT(empty.size(), ElementsAre(0, 5));
  }
  EXPECT_EQ(host.value("double.empty"), Value::empty());
  EXPECT_THAT([&] { host.value("double.empty", 2, 3); }, Raises("VELKOR:class:emptyMustBeZero"));
}

TEST_F(ValueClasses, FunctionsSeeTheWrappedArrayAndGivePlainResults) {
  Value const m = meters({10, 20, 30});
  EXPECT_EQ(host.call("size", m), Value::row({1, 3}));
  EXPECT_THAT(host.values(2, "size", m), ElementsAre(Value(1), Value(3)));
  EXPECT_EQ(host.value("plus", 1, m), Value::row({11, 21, 31}));
  EXPECT_EQ(host.value("int8", m), host.value("int8", Value::row({10, 20, 30})));
  EXPECT_EQ(host.value("size", host.value("Meters.empty", 0, 4)), Value::row({0, 4}));
  Value const none = host.value("double", host.value("Meters.empty", 0, 3));
  EXPECT_EQ(none.className(), "double");
  EXPECT_THAT(none.size(), ElementsAre(0, 3));

  derive("Count", "int8");
  EXPECT_TRUE(host.value("isequal", m, host.value("Count", m)).isTrue());
}

TEST_F(ValueClasses, TransformsKeepTheClassOfTheFirstArgument) {
  Value const m = meters({30, 10, 20});
  Value const column = Value::matrix(3, 1, {30, 10, 20});
  EXPECT_THAT(host.value("transpose", m), Wraps("Meters", column));
  EXPECT_THAT(host.value("permute", m, Value::row({2, 1})), Wraps("Meters", column));
  EXPECT_THAT(host.values(2, "sort", m),
              ElementsAre(Wraps("Meters", Value::row({10, 20, 30})), Value::row({2, 3, 1})));
  EXPECT_EQ(host.value("reshape", Value::row({30, 10, 20}), meters({3, 1})), column);
  EXPECT_THAT(m, Wraps("Meters", Value::row({30, 10, 20})));
}

TEST_F(ValueClasses, SubsindexCountsFromZero) {
  Value const indices = host.value("subsindex", meters({1, 3, 0}));
  ASSERT_EQ(indices.className(), "uint64");
  EXPECT_THAT(std::span(qvGetData<std::uint64_t>(indices.array()), indices.count()),
              ElementsAre(0, 2, std::numeric_limits<std::uint64_t>::max()));

  derive("Index", "uint64");
  Value const index = host.value("Index", 5);
  EXPECT_EQ(host.value("subsindex", index).scalar(), 4);
  EXPECT_THAT(index, Wraps("Index", host.value("uint64", 5)));
}

TEST_F(ValueClasses, IndexingAndConcatenationKeepTheClass) {
  Value const m = meters({10, 20, 30});
  EXPECT_THAT(m.at(1), Wraps("Meters", 20));
  EXPECT_THAT(host.value("horzcat", m, 5), Wraps("Meters", Value::row({10, 20, 30, 5})));
  EXPECT_THAT(host.value("vertcat", 1, m.at(0)), Wraps("Meters", Value::matrix(2, 1, {1, 10})));
  EXPECT_THAT(host.value("horzcat", host.value("Meters.empty"), m),
              Wraps("Meters", Value::row({10, 20, 30})));
  EXPECT_THAT([&] { host.value("subsref", m); }, Raises("VELKOR:minrhs"));
  EXPECT_THAT([&] { host.value("subsasgn", m, parentheses({1})); }, Raises("VELKOR:minrhs"));
}

TEST_F(ValueClasses, PlainPartsGoThroughTheConstructorButTheDimensionDoesNot) {
  Value const m = meters({1});
  std::vector<double> converted;
  host.bind("Meters.Meters", [&](Value, Value number) { converted.push_back(number.scalar()); });
  EXPECT_THAT(host.value("cat", 2, m, 7), Wraps("Meters", Value::row({1, 7})));
  EXPECT_THAT(host.value("subsasgn", m, parentheses({2}), 8), Wraps("Meters", Value::row({1, 8})));
  EXPECT_THAT(converted, ElementsAre(7, 8));
}

// A conversion method may answer with an object of the class itself, which stands for the array
// that it wraps; anything else that is not an array of numbers is refused.
TEST_F(ValueClasses, AConversionThatGivesAnObjectOfTheClassGivesWhatItWraps) {
  host.writeClass("Coin", "class Coin\nmethod d = double(obj)");
  host.writeClass("Purse", "class Purse < handle");
  Value answer = meters({4});
  host.bind("Coin.double", [&](Value) { return answer; });
  Value const coin = host.value("Coin");
  Value m = meters({1, 2});

  EXPECT_THAT(host.value("Meters", coin), Wraps("Meters", 4));
  EXPECT_THAT(host.value("horzcat", m, coin), Wraps("Meters", Value::row({1, 2, 4})));
  m.assign(0, coin);
  EXPECT_THAT(m, Wraps("Meters", Value::row({4, 2})));

  for (Value const& other : {host.value("Purse"), Value::cell({1})}) {
    answer = other;
    EXPECT_THAT([&] { host.value("Meters", coin); }, Raises("VELKOR:class:InvalidArgument"));
  }
}

TEST_F(ValueClasses, AssignmentLeavesCopiesAlone) {
  Value const a = meters({1, 2, 3});
  Value b = a;
  b.assign(1, 7);
  EXPECT_THAT(b, Wraps("Meters", Value::row({1, 7, 3})));
  EXPECT_THAT(a, Wraps("Meters", Value::row({1, 2, 3})));
}

TEST_F(ValueClasses, AssignmentIntoAnEmptyArrayTakesTheClassOfTheValue) {
  derive("Flag", "logical");
  for (Value target : {Value::empty(), host.value("Flag.empty")}) {
    target.assign(1, host.value("Flag", true));
    EXPECT_THAT(target, Wraps("Flag", host.value("logical", Value::row({0, 1}))));
  }
}

// A plain array that takes an object becomes an object of its class, and so goes through the class
// first, as a plain part of a concatenation does; where the class refuses it, nothing changes.
TEST_F(ValueClasses, APlainArrayThatTakesAnObjectGoesThroughItsClass) {
  derive("Flag", "logical");
  derive("Byte", "int8");
  host.writeClass("Tone", R"(
    class Tone [Enumeration] < int32
    method obj = Tone(varargin)
    super int32(varargin)
    enum Red(1)
    enum Green(2))");
  struct Case {
    Value target;
    std::size_t index;
    Value value;
    char const* className;
    Value wrapped;
  };
  for (auto const& [target, index, value, className, wrapped] : {
           Case{Value::row({5, 7}), 0, host.value("Flag", true), "Flag",
                host.value("logical", Value::row({1, 1}))},
           Case{Value("ab"), 1, meters({66}), "Meters", Value::row({97, 66})},
           Case{host.value("int8", Value::row({1, 2})), 1, meters({2.5}), "Meters",
                Value::row({1, 2.5})},
           Case{host.value("logical", Value::row({1, 0})), 1, host.value("Byte", 5), "Byte",
                host.value("int8", Value::row({1, 5}))},
           Case{Value::row({2, 1}), 1, host.evaluate("Tone.Green"), "Tone",
                host.value("int32", Value::row({2, 2}))},
           Case{Value::row({5, 7}), 3, host.value("Flag", true), "Flag",
                host.value("logical", Value::row({1, 1, 0, 1}))},
       }) {
    Value x = target;
    x.assign(index, value);
    EXPECT_THAT(x, Wraps(className, wrapped)) << target << " <- " << value;
    EXPECT_EQ(host.value(wrapped.className(), x), wrapped) << target;
  }

  Value x = Value::row({7, 9});
  std::string refusal;
  try {
    host.value("Tone", x);
  } catch (Quorvane::System::IUserException const& error) {
    refusal = error.GetID();
  }
  ASSERT_FALSE(refusal.empty());
  EXPECT_THAT([&] { x.assign(0, host.evaluate("Tone.Green")); }, Raises(refusal));
  EXPECT_EQ(x, Value::row({7, 9}));
}

TEST_F(ValueClasses, GapsAreFilledWithTheDefaultValueOrTheFirstMember) {
  derive("Padded", "double", "method value = getDefaultValue() [Static]");
  host.bind("Padded.getDefaultValue", [] { return -1; });
  Value padded = host.value("Padded", 1);
  padded.assign(2, 7);
  EXPECT_THAT(padded, Wraps("Padded", Value::row({1, -1, 7})));

  host.bind("Padded.getDefaultValue", [] { return Value::row({1, 2}); });
  EXPECT_THAT([&] { padded.assign(5, 7); },
              Raises("VELKOR:class:NonscalarDefault",
                     "The default value for class 'Padded' must be a scalar value."));

  host.writeClass("Level", R"(
    class Level [Enumeration] < double
    method obj = Level(varargin)
    super double(varargin)
    enum Low(4)
    enum High(9))");
  Value levels = host.evaluate("Level.High");
  levels.assign(2, host.evaluate("Level.High"));
  EXPECT_THAT(levels, Wraps("Level", Value::row({9, 4, 9})));
  EXPECT_THAT(host.evaluate("Level.High"), Wraps("Level", 9));
}

TEST_F(ValueClasses, PropertiesForbidIndexingAndConcatenationOnly) {
  derive("Length", "double", "property Unit = 'm'");
  Value length = host.value("Length", Value::row({10, 20, 30}));
  EXPECT_THAT([&] { length.at(1); },
              Raises("VELKOR:class:InvalidSubsref",
                     testing::StartsWith("Cannot use '(' or '{' to index into an object of class "
                                         "'Length' because 'Length' defines properties and "
                                         "subclasses 'double'.\n")));
  EXPECT_THAT([&] { host.value("horzcat", length, 5); },
              Raises("VELKOR:class:InvalidConcatenate", HasSubstr("more information")));

  EXPECT_EQ(host.value("size", length), Value::row({1, 3}));
  length = host.value("subsasgn", length, subscript(".", "Unit"), "km");
  length.assign(0, 5);
  EXPECT_EQ(host.value("subsref", length, subscript(".", "Unit")), Value("km"));
  EXPECT_THAT(length, Wraps("Length", Value::row({5, 20, 30})));
}

TEST_F(ValueClasses, ADotAssignmentGrowsNothingAndSoAsksForNoFiller) {
  derive("Length", "double", "property Unit");
  derive("Padded", "double", "method value = getDefaultValue() [Static]");
  int asked = 0;
  host.bind("Padded.getDefaultValue", [&] {
    ++asked;
    return Value::row({1, 2});
  });
  Value const length = host.value("subsasgn", host.value("Length", 3), subscript(".", "Unit"),
                                  host.value("Padded", 4));
  EXPECT_THAT(host.value("subsref", length, subscript(".", "Unit")), Wraps("Padded", 4));
  EXPECT_EQ(asked, 0);
}

TEST_F(ValueClasses, ArraysWithoutAnObjectAreNeverWrittenTo) {
  Value const none = host.value("Meters.empty", 0, 3);
  Value const transposed = host.value("transpose", none);
  EXPECT_EQ(transposed.className(), "Meters");
  EXPECT_THAT(transposed.size(), ElementsAre(3, 0));
  EXPECT_THAT(host.value("subsref", none, parentheses({":", 1})).size(), ElementsAre(0, 1));
  EXPECT_THAT(host.value("horzcat", none, none).size(), ElementsAre(0, 6));

  Value const hollow = Value::adopt(omCreateZELOMatrix(1, 1, "Meters"));
  EXPECT_THAT([&] { host.value("size", hollow); }, Raises("VELKOR:class:MissingObject"));
}

// Native code may put any object into an array of a class (omSetArrayElement checks nothing): what
// reads the element's data for that class finds no data of its own kind in an object of another
// class, and says so as for a missing element, whatever that object keeps.
TEST_F(ValueClasses, AStrangerInAnArrayIsAMissingObject) {
  host.writeClass("Single", "class Single\nproperty X = 1");
  host.writeClass("Tagged", "class Tagged\nproperty Name = 'x'\nproperty Size = [1 2 3 4]");
  host.writeClass("Trio", "class Trio < handle\nproperty A = 5\nproperty B\nproperty C = 7");
  host.writeClass("Level", R"(
    class Level [Enumeration] < double
    method obj = Level(varargin)
    super double(varargin)
    enum Low(4))");
  for (char const* arrayClass : {"Meters", "Level"}) {
    for (char const* stranger : {"Single", "Tagged", "Trio"}) {
      SCOPED_TRACE(std::string(stranger) + " in " + arrayClass);
      Value const object = host.value(stranger);
      Value array = Value::adopt(omCreateZELOMatrix(1, 1, arrayClass));
      omSetArrayElement(array.array(), 0, omGetArrayElement(object.array(), 0));
      for (auto const& [method, arguments] :
           {std::pair{"size", 1}, {"isequal", 2}, {"plus", 2}, {"horzcat", 2}}) {
        EXPECT_THAT(
            [&] { host.call(method, Values(arguments, array)); },
            Raises("VELKOR:class:MissingObject", "Missing or invalid object in object array."))
            << method;
      }
      // The conversion finds nothing to give, which the host reports.
      EXPECT_THAT([&] { host.call("double", array); }, Raises("VELKOR:invalidConversion"));
      EXPECT_EQ(omGetUnderlyingArray(array.array()), array.array());
    }
  }
  // An object of a subclass is of the class, and so are its data.
  Value const low = host.evaluate("Level.Low");
  Value array = Value::adopt(omCreateZELOMatrix(1, 1, "Meters"));
  omSetArrayElement(array.array(), 0, omGetArrayElement(low.array(), 0));
  EXPECT_EQ(host.value("plus", array, 1), Value(5));
}

TEST_F(ValueClasses, MethodsCalledOnPlainArraysGivePlainResults) {
  auto const call = [](char const* method, Value const& a, Value const& b) {
    qvArray const* inputs[] = {a.array(), b.array()};
    qvArray* output = nullptr;
    EXPECT_TRUE(omCallMethod("double", method, nullptr, 1, &output, 2, inputs, false));
    return Value::adopt(output);
  };
  EXPECT_EQ(call("subsref", Value::row({10, 20}), parentheses({2})), Value(20));
  EXPECT_EQ(call("horzcat", 1, 2), Value::row({1, 2}));
}

TEST_F(ValueClasses, AnObjectThatWasNeverInitialisedWrapsAnEmptyArray) {
  ZELClass* const cls = ZELClass::getClass("Meters");
  ZELInterfacePtr const object = cls->createInstance();
  cls->addInstance(object);
  Value const bare = Value::adopt(omCreateZELOScalar(object));
  EXPECT_THAT(bare, Wraps("Meters", Value::empty()));
  EXPECT_EQ(host.value("size", bare), Value::row({0, 0}));
}

TEST_F(ValueClasses, WhatWrapsNothingIsItsOwnUnderlyingArray) {
  host.writeClass("Ordinary", "class Ordinary");
  for (Value const& value : {Value(1), host.value("Ordinary"), host.value("Meters.empty"),
                             Value::adopt(omCreateZELOMatrix(1, 2, "Meters")),
                             Value::adopt(qvCreateClassArray("Meters"))}) {
    EXPECT_EQ(omGetUnderlyingArray(value.array()), value.array()) << value;
  }
}

TEST_F(ValueClasses, AFunctionHandleObjectCallsItsHandle) {
  auto const construct = [](Value const& argument) {
    qvArray const* input = argument.array();
    return Value::adopt(omConstructObjectWithClient("function_handle", 1, &input, nullptr));
  };
  Value const object =
      construct(host.function([](Value a, Value b) { return a.scalar() - b.scalar(); }));
  auto const index = [&](Value const& subscripts) {
    qvArray const* inputs[] = {object.array(), subscripts.array()};
    qvArray* output = nullptr;
    omCallMethod("function_handle", "subsref", nullptr, 1, &output, 2, inputs, false);
    return Value::adopt(output);
  };

  EXPECT_EQ(index(parentheses({7, 4})), Value(3));
  EXPECT_THAT(
      [&] {
        index(host.value("horzcat", parentheses({7, 4}), parentheses({1})));
      },
      Raises("VELKOR:class:wrongFunctionHandleInvokeFormat"));
  EXPECT_THAT([&] { construct(5); }, Raises("VELKOR:class:inputNotValidFunctionHandle"));
}

// The host's functions that a method of the value class calls act for the method's caller, so a dot
// reaches what the caller may reach: never the value class's own Data.
TEST_F(ValueClasses, ADotReachesWhatTheCallerMayReach) {
  derive("Flag", "logical");
  derive("Vault", "double",
         "property Secret [GetAccess=private, SetAccess=private] = 3\nmethod s = peek(obj)");
  host.bind("Vault.peek",
            [&](Value obj) { return host.value("subsref", obj, subscript(".", "Secret")); });
  Value const vault = host.value("Vault", 4);
  for (Value const& object : {meters({1, 2}), host.value("Flag", true), vault}) {
    Value const data = Value::share(omGetUnderlyingArray(object.array()));
    EXPECT_THAT([&] { host.value("subsref", object, subscript(".", "Data")); },
                Raises("VELKOR:class:InvalidProperty"))
        << object;
    EXPECT_THAT([&] { host.value("subsasgn", object, subscript(".", "Data"), "zz"); },
                Raises("VELKOR:class:InvalidProperty"))
        << object;
    EXPECT_THAT(object, Wraps(object.className(), data));
  }
  EXPECT_THAT([&] { host.value("subsref", vault, subscript(".", "Secret")); },
              Raises("VELKOR:class:GetProhibited"));
  EXPECT_THAT([&] { host.value("subsasgn", vault, subscript(".", "Secret"), 1); },
              Raises("VELKOR:class:SetProhibited"));
  EXPECT_EQ(host.value("peek", host.value("Vault", 4)), Value(3));

  // An overload that the host's function reaches still acts as its own class.
  host.writeClass("Keeper", R"(class Keeper < handle
    property Secret [GetAccess=private, SetAccess=private] = 5
    method r = isequal(a, b))");
  host.bind("Keeper.isequal", [](Value, Value keeper) { return keeper.get("Secret"); });
  Value const keeper = host.value("Keeper");
  Value const length = meters({1});
  qvArray const* inputs[] = {length.array(), keeper.array()};
  qvArray* output = nullptr;
  ASSERT_TRUE(omCallMethod("Meters", "isequal", nullptr, 1, &output, 2, inputs, false));
  EXPECT_EQ(Value::adopt(output), Value(5));

  // An object of the value class itself has Data as a property of its own, private all the same.
  Value const function = host.function([] { return 1; });
  qvArray const* handle = function.array();
  Value const wrapped =
      Value::adopt(omConstructObjectWithClient("function_handle", 1, &handle, nullptr));
  EXPECT_THAT([&] { host.value("subsref", wrapped, subscript(".", "Data")); },
              Raises("VELKOR:class:GetProhibited"));
  EXPECT_THAT([&] { host.value("subsasgn", wrapped, subscript(".", "Data"), "zz"); },
              Raises("VELKOR:class:SetProhibited"));
  EXPECT_THAT(wrapped, Wraps("function_handle", function));
}

TEST_F(ValueClasses, TheTimingCommandsPrintAndClearTheStatistics) {
  Mdispatcher::dro_counter.setActive(true);
  host.value("horzcat", meters({1}), 2);
  Mdispatcher::dro_counter.setActive(false);
  host.takeOutput();
  standin::runCommand("TimeInfoDisplay");
  EXPECT_THAT(host.takeOutput(), testing::StartsWith("bin "));
  standin::runCommand("TimeInfoClear");
  standin::runCommand("TimeInfoDisplay");
  EXPECT_EQ(host.takeOutput(), "No timing information.\n");
}

}  // namespace
}  // namespace zelo
