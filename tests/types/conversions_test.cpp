#include <cmath>
#include <limits>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <tests/support/native_class.hpp>
#include <tests/support/raises.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/types/repository.hpp>
#include <zelo/types/string_enumeration.hpp>

namespace zelo {
namespace {

using standin::Value;

template <class T>
Value scalarOf(qvClassID classID, T number) {
  Value scalar = Value::adopt(qvCreateNumericMatrix_730(1, 1, classID));
  *qvGetData<T>(scalar.array()) = number;
  return scalar;
}

ZELValue toInternal(char const* type, Value const& value) {
  return ZELTypeRepository::getConversion("any", type)->convertToInternal(value.array());
}

Value toExternal(char const* type, ZELValue value) {
  return Value::adopt(
      ZELTypeRepository::getConversion("any", type)->convertToExternal(value).as<qvArray*>());
}

TEST(Conversions, IntegersAreRoundedAndSaturated) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kOdd = (1LL << 53) + 1;
  struct {
    char const* type;
    Value value;
    std::int64_t word;
  } const cases[] = {
      {"int8 scalar", 127.5, 127},
      {"int8 scalar", -128.5, -128},
      {"int8 scalar", 2.5, 3},
      {"int8 scalar", -2.5, -3},
      {"int8 scalar", -INFINITY, -128},
      {"int16 scalar", 0.49999999999999994, 0},
      {"int16 scalar", true, 1},
      {"uint8 scalar", -0.4, 0},
      {"uint8 scalar", 254.5, 255},
      {"int32 scalar", scalarOf(kQvInt64, 1LL << 40), 2147483647},
      {"int64 scalar", 0x1p63, kMax},
      {"int64 scalar", -1e30, -kMax - 1},
      {"int64 scalar", 4503599627370497.0, 4503599627370497},
      {"int64 scalar", scalarOf(kQvUint64, kOdd), kOdd},
      {"int64 scalar", scalarOf(kQvUint64, 1ULL << 63), kMax},
      {"uint64 scalar", scalarOf(kQvInt64, kOdd), kOdd},
      {"uint64 scalar", scalarOf(kQvInt64, -5LL), 0},
      {"uint64 scalar", 0x1p64, -1},
  };
  for (auto const& [type, value, word] : cases) {
    EXPECT_EQ(toInternal(type, value).as<std::int64_t>(), word) << type << " from " << value;
  }
}

TEST(Conversions, ASingleIsTheNearestOrBeyondTheLargestAnInfinity) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Half a unit beyond the largest single is where the infinity becomes the nearer.
  constexpr double kHalfUnit = 0x1p103;
  std::pair<Value, float> const cases[] = {
      {kLargest + kHalfUnit / 2, static_cast<float>(kLargest)},
      {kLargest + kHalfUnit, kInfinity},
      {1e300, kInfinity},
      {-1e300, -kInfinity},
      {-INFINITY, -kInfinity},
      {scalarOf(kQvInt64, std::numeric_limits<std::int64_t>::max()), 0x1p63F},
      {0.1, 0.1F},
  };
  for (auto const& [value, single] : cases) {
    EXPECT_EQ(toInternal("single scalar", value).as<float>(), single) << value;
  }
  EXPECT_TRUE(std::isnan(toInternal("single scalar", NAN).as<float>()));
}

TEST(Conversions, WhatATypeCannotHoldIsRefused) {
  struct {
    char const* type;
    Value value;
    char const* id;
  } const cases[] = {
      {"int8 scalar", Value(), "VELKOR:class:RequireScalar"},
      {"double scalar", Value::row({1, 2}), "VELKOR:class:RequireScalar"},
      {"int8 scalar", Value::cell({1}), "VELKOR:class:RequireNumeric"},
      {"single scalar", "a", "VELKOR:class:RequireNumeric"},
      {"double scalar", Value::adopt(qvCreateDoubleMatrix_730(1, 1, kQvComplex)),
       "VELKOR:class:RequireReal"},
      {"uint32 scalar", NAN, "VELKOR:class:RequireNumber"},
      {"logical scalar", Value::row({1, 2}), "VELKOR:class:RequireLogical"},
      {"logical scalar", Value::adopt(qvCreateLogicalMatrix_730(1, 3)),
       "VELKOR:class:RequireScalar"},
      {"char scalar", "ab", "VELKOR:class:RequireScalar"},
      {"char scalar", 1, "VELKOR:class:RequireChar"},
      {"string", 1, "VELKOR:class:RequireString"},
      {"MemberAccess", 1, "VELKOR:class:RequireString"},
      {"MemberAccess", "Private", "VELKOR:class:InvalidEnum"},
      {"MemberAccess", Value(), "VELKOR:class:InvalidEnum"},
  };
  for (auto const& refused : cases) {
    EXPECT_THAT([&] { return toInternal(refused.type, refused.value); }, Raises(refused.id))
        << refused.type << " from " << refused.value;
  }
}

TEST(Conversions, ValuesComeBackAsTheyWent) {
  std::pair<char const*, Value> const cases[] = {
      {"logical scalar", true},
      {"char scalar", "a"},
      {"single scalar", scalarOf(kQvSingle, 0.1F)},
      {"uint16 scalar", scalarOf(kQvUint16, std::uint16_t{65535})},
      {"string", "text"},
      {"any", Value::cell({1, "two"})},
      {"connectivity", "leaf"},
  };
  for (auto const& [type, value] : cases) {
    ZELTypedValue const internal(toInternal(type, value), ZELDataTypePtr(type));
    EXPECT_EQ(toExternal(type, internal), value) << type;
  }
}

TEST(Conversions, NothingGoesOutAsAnEmptyArrayOfTheTypesClass) {
  standin::Host host;
  std::pair<char const*, char const*> const cases[] = {
      {"any", "double"},         {"string", "char"},           {"char scalar", "char"},
      {"MemberAccess", "char"},  {"struct", "struct"},         {"int8", "int8"},
      {"cell vector", "double"}, {"meta.class", "meta.class"}, {"function_handle", "double"},
  };
  for (auto const& [type, className] : cases) {
    Value const empty = toExternal(type, type == std::string("MemberAccess") ? 3 : 0);
    EXPECT_TRUE(empty.isEmpty()) << type;
    EXPECT_EQ(empty.className(), className) << type;
  }
}

TEST(Conversions, AnEmptyValueNeedsNoDispatcher) {
  EXPECT_TRUE(toExternal("uint8 matrix", {}).isEmpty());
}

/// An object of a native class of its own with one property, in a host.
struct OneProperty {
  OneProperty(char const* className, char const* property, char const* type) : cls(className) {
    cls.property(property, type);
    object = Value::adopt(omCreateZELOScalar(cls.make()));
  }

  standin::Host host;
  test::NativeClass cls;
  Value object;
};

TEST(Conversions, ATypedPropertyKeepsItsValueWhenAWriteIsRefused) {
  OneProperty gauge("Gauge", "Level", "int8 scalar");
  Value& object = gauge.object;

  object.set("Level", 200.7);
  EXPECT_THAT([&] { object.set("Level", NAN); },
              Raises("VELKOR:class:RequireNumber", "Parameter must be a number."));
  EXPECT_EQ(object.get("Level"), scalarOf(kQvInt8, std::int8_t{127}));
}

/// While it lives, the repository's converter from `from` to `to` refuses every host value.
class RefusingConversion final : public ZELTypeConversion {
 public:
  RefusingConversion(char const* from, char const* to)
      : from_(from), to_(to), original_(ZELTypeRepository::getConversion(from, to)) {
    ZELTypeRepository::addConversion(from_, to_, this);
  }
  ~RefusingConversion() override { ZELTypeRepository::addConversion(from_, to_, original_); }

  ZELValue convertToExternal(ZELValue) const override { return qvCreateDoubleScalar(0); }
  ZELValue convertToInternal(ZELValue) const override {
    standin::raiseError("test:refused", "No.");
  }

 private:
  char const* from_;
  char const* to_;
  ZELTypeConversion* original_;
};

TEST(Conversions, AWriteTakesTheConverterThatTheTypeHasNow) {
  OneProperty dial("Dial", "Level", "int8 scalar");
  Value& object = dial.object;
  object.set("Level", 3);

  {
    RefusingConversion const refusing("any", "int8 scalar");
    EXPECT_THAT([&] { object.set("Level", 4); }, Raises("test:refused"));
  }
  object.set("Level", 5);
  EXPECT_EQ(object.get("Level"), scalarOf(kQvInt8, std::int8_t{5}));
}

TEST(Conversions, AWriteOfAnyTakesItsConverterNowAndTheValueAsItIs) {
  OneProperty box("Box", "Content", "any");
  Value& object = box.object;
  Value const text = "kept";
  object.set("Content", text);
  object.set("Content", text);
  EXPECT_EQ(object.get("Content"), text);

  {
    RefusingConversion const refusing("any", "any");
    EXPECT_THAT([&] { object.set("Content", 4); }, Raises("test:refused"));
  }
  EXPECT_EQ(object.get("Content"), text);
  object.set("Content", 5);
  EXPECT_EQ(object.get("Content").scalar(), 5);
}

TEST(StringEnumeration, ValuesCrossAsNamesUntilTheTypeGoes) {
  ZELDataTypePtr const base("uint32 scalar");
  TypedEnumStringType* const colour = TypedEnumStringType::createInstance(base, "Colour", nullptr);
  colour->addValue(1, "red");
  EXPECT_THAT([&] { return TypedEnumStringType::createInstance(base, "Colour", nullptr); },
              Raises("VELKOR:class:TypeRedefined"));

  EXPECT_EQ(toInternal("Colour", "red").as<int>(), 1);
  EXPECT_EQ(toExternal("Colour", 1), "red");
  EXPECT_THAT([] { return toInternal("Colour", "blue"); },
              Raises("VELKOR:class:InvalidEnum", "There is no enumerated value named 'blue'."));

  colour->addValue(2, "red");
  ZELTypeConversion const* const text = ZELTypeRepository::getConversion("string", "Colour");
  EXPECT_EQ(text->convertToInternal("red").as<int>(), 2);
  EXPECT_STREQ(text->convertToExternal(1).as<char const*>(), "red");
  EXPECT_EQ(colour->getNumberOfValues(), 2);

  ZELTypeRepository::removeGlobalType("Colour");
  EXPECT_EQ(ZELTypeRepository::getConversion("any", "Colour"), nullptr);
  EXPECT_EQ(ZELTypeRepository::getConversion("string", "Colour"), nullptr);
}

}  // namespace
}  // namespace zelo
