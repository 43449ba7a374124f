#include <cmath>
#include <optional>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <standin/qv/control.hpp>
#include <tests/support/native_class.hpp>
#include <tests/support/native_package.hpp>
#include <tests/support/raises.hpp>
#include <zelo/bridge/hooks.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/host/drosk.hpp>
#include <zelo/types/class_types.hpp>
#include <zelo/types/pool.hpp>
#include <zelo/types/reference_kinds.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

using standin::Value;
using test::NativeClass;
using test::NativePackage;
using testing::Each;
using testing::ElementsAre;

Value zeros(std::vector<std::size_t> const& size, qvClassID classID = kQvDouble) {
  return Value::adopt(qvCreateNumericArray_730(size.size(), size.data(), classID));
}

bool isEqualWithEqualNans(ZELDataTypePtr const& type, ZELValue a, ZELValue b) {
  return dynamic_cast<CompareEqualNans const&>(*type).isEqualWithEqualNans(a, b);
}

TEST(Repository, ListsItsTypesInOrderAndRefusesANameTwice) {
  std::vector<std::string> names;
  for (ZELInterfacePtr const& type : ZELTypeRepository::getGlobalTypes()) {
    names.emplace_back(zeliToType(type)->getName());
  }
  auto const string = std::ranges::find(names, "string");
  ASSERT_GE(names.end() - string, 48);
  EXPECT_THAT(std::vector(string - 1, string + 3),
              ElementsAre("double scalar", "string", "any", "double"));
  EXPECT_EQ(string[47], "struct matrix");

  EXPECT_THAT([] { ZELTypeRepository::addGlobalType(ZELDataTypePtr("double scalar")); },
              Raises("VELKOR:class:TypeRedefined",
                     "The attempt to define type 'double scalar' is invalid because it has "
                     "already been defined."));
  EXPECT_TRUE(ZELDataTypePtr("nopackage.T").isNULL());
}

TEST(ClassTypes, ComeAndGoWithTheirClassWhateverItsNamesLength) {
  std::string const name(300, 'L');
  std::string const vector = name + " vector";
  {
    NativeClass const cls(name.c_str());
    ZELDataTypePtr const type(vector.c_str());
    EXPECT_EQ(ArrayType::get(type)->getElementClassName(), cls.name());
    EXPECT_THAT(Value::share(type->getDefaultValue().as<qvArray*>()).size(), ElementsAre(0, 1));
  }
  EXPECT_TRUE(ZELDataTypePtr(vector.c_str()).isNULL());
  EXPECT_EQ(ZELTypeRepository::getConversion("any", vector.c_str()), nullptr);
}

// Without a package to hold them, the types are global under the short names.
TEST(ClassTypes, AClassOutsideEveryPackageHasThemOnceAndTakesThemAlong) {
  ScopeExit const remove([] {
    for (char const* name : {"Thing", "Thing scalar", "Thing vector", "Thing matrix"}) {
      ZELTypeRepository::removeGlobalType(name);
    }
  });
  zeloAddClassType("probenopkg.Thing");
  EXPECT_NO_THROW(zeloAddClassType("probenopkg.Thing"));
  EXPECT_EQ(ArrayType::get(ZELDataTypePtr("Thing matrix"))->getElementClassName(),
            ZELNameID("probenopkg.Thing"));

  {
    NativeClass const dotted(".ProbeDotted");
    EXPECT_EQ(ArrayType::get(ZELDataTypePtr("ProbeDotted vector"))->getElementClassName(),
              dotted.name());
  }
  EXPECT_TRUE(ZELDataTypePtr("ProbeDotted vector").isNULL());
}

TEST(ClassTypes, ANameWithNothingAfterItsLastDotHasNone) {
  NativePackage const trail("hthTypeTrail");
  zeloAddClassType("hthTypeTrail.");
  zeloAddClassType("hthNoPackage.");
  for (char const* name :
       {"hthTypeTrail.", "hthTypeTrail. scalar", "hthNoPackage.", " scalar", " matrix"}) {
    EXPECT_TRUE(ZELDataTypePtr(name).isNULL()) << name;
  }
}

TEST(ClassTypes, AClassNamedLikeABuiltInTypeDoesNotTakeItAlong) {
  for (char const* name : {"string", "any", "connectivity", "MemberAccess"}) {
    { NativeClass const namesake(name); }
    EXPECT_FALSE(ZELDataTypePtr(name).isNULL()) << name;
  }
}

TEST(ClassTypes, AnOldTypeLeavesItsSuccessorsConverterAlone) {
  std::optional<NativeClass> cls("Redefined");
  ZELDataTypePtr old("Redefined scalar");
  cls.emplace("Redefined");
  ZELTypeConversion const* const current = ZELTypeRepository::getConversion("any", old.getID());

  old = {};
  EXPECT_NE(current, nullptr);
  EXPECT_EQ(ZELTypeRepository::getConversion("any", "Redefined scalar"), current);
}

TEST(FundamentalTypes, CompareAndHashByTheirOwnWidth) {
  struct {
    char const* type;
    ZELValue a, b;
    int order;
    std::uint32_t hashOfA;
  } const cases[] = {
      {"logical scalar", 5, 1, 0, 1},
      {"uint8 scalar", 200, 100, 1, 0xFFFFFFC8},
      {"int8 scalar", -56, 100, -1, 0xFFFFFFC8},
      {"int32 scalar", (1LL << 32) + 2, 2, 0, 2},
      {"int64 scalar", (1LL << 32) + 2, 2, 1, 3},
      {"single scalar", -2.75, -2.75 + 1e-12, 0, 0xFFFFFFFE},
      {"double scalar", 1.0, NAN, 1, 1072693248},
  };
  for (auto const& [name, a, b, order, hashOfA] : cases) {
    ZELDataTypePtr const type(name);
    EXPECT_EQ(type->compare(a, b), order) << name;
    EXPECT_EQ(type->getHashCode(a), hashOfA) << name;
  }
}

TEST(FundamentalTypes, EqualNansMeansEqualOrBothNan) {
  ZELDataTypePtr const type("double scalar");
  EXPECT_FALSE(type->isEqual(NAN, NAN));
  EXPECT_TRUE(isEqualWithEqualNans(type, NAN, -std::nan("7")));
  EXPECT_TRUE(isEqualWithEqualNans(type, 0.0, -0.0));
  EXPECT_FALSE(isEqualWithEqualNans(type, NAN, 1.0));
}

TEST(StringType, NullReadsAsTheEmptyText) {
  ZELDataTypePtr const type("string");
  EXPECT_EQ(type->copy({}).as<char*>(), nullptr);
  EXPECT_EQ(type->getSizeInBytes({}), 1);
  EXPECT_EQ(type->compare({}, ""), 0);
  EXPECT_EQ(type->compare("a", "b"), ZELDataType::kUnordered);
  EXPECT_TRUE(RegexpComparison::get(type)->regexpMatch({}, "^$"));
  EXPECT_TRUE(CaseInsensitiveComparison::get(type)->isEqualIgnoreCase("aB", "Ab"));
  EXPECT_FALSE(CaseInsensitiveComparison::get(type)->isEqualIgnoreCase("aB", "Abc"));
  EXPECT_EQ(ArrayType::get(type), nullptr);
}

TEST(ArrayTypes, CheckShapeAndClass) {
  standin::Host host;
  struct {
    char const* type;
    Value value;
    char const* refusal;
  } const cases[] = {
      {"double vector", zeros({5, 1}), ""},
      {"double vector", zeros({0, 0}), ""},
      {"double vector", Value(), ""},
      {"double vector", zeros({0, 5}), "Parameter must be a vector."},
      {"double vector", zeros({1, 2}, kQvInt8), "Parameter must be 'double vector'."},
      {"double vector", zeros({2, 2}, kQvInt8), "Parameter must be a vector."},
      {"double matrix", zeros({2, 3, 4}), "Parameter must be a matrix."},
      {"double", zeros({2, 3, 4}), ""},
      {"cell scalar", Value::cell({1}), ""},
      {"cell scalar", Value(), "Parameter must be a scalar."},
      {"handle scalar", host.evaluate("?handle"), ""},
      {"meta.method scalar", host.evaluate("?handle"), "Parameter must be 'meta.method scalar'."},
      // An object type asks our objects directly and anything else through the host, and a host
      // type asks our objects through the host.
      {"handle scalar", zeros({1, 1}), "Parameter must be 'handle scalar'."},
      {"cell scalar", host.evaluate("?handle"), "Parameter must be 'cell scalar'."},
  };
  for (auto const& [type, value, refusal] : cases) {
    ZELMsgException error;
    EXPECT_EQ(ZELDataTypePtr(type)->isValueValid(value.array(), error), *refusal == '\0') << type;
    EXPECT_STREQ(error.getMessage(), refusal) << type;
  }
}

TEST(ArrayTypes, MakeTheirDefaultOnceAndOnlyForAFixedShape) {
  struct {
    char const* type;
    char const* className;
    std::vector<std::size_t> size;
  } const cases[] = {
      {"double vector", "double", {0, 1}},   {"double matrix", "double", {0, 0}},
      {"cell scalar", "cell", {1, 1}},       {"struct scalar", "struct", {1, 1}},
      {"struct vector", "struct", {0, 1}},   {"function_handle", "function_handle", {1, 1}},
      {"logical matrix", "logical", {0, 0}},
  };
  for (auto const& [name, className, size] : cases) {
    ZELDataTypePtr const type(name);
    auto* const first = type->getDefaultValue().as<qvArray*>();
    ASSERT_NE(first, nullptr) << name;
    EXPECT_EQ(type->getDefaultValue().as<qvArray*>(), first) << name;
    Value const value = Value::share(first);
    EXPECT_EQ(value.className(), className) << name;
    EXPECT_EQ(value.size(), size) << name;
  }
  EXPECT_TRUE(Value::share(ZELDataTypePtr("struct vector")->getDefaultValue().as<qvArray*>())
                  .fieldNames()
                  .empty());
  for (char const* name : {"double", "cell", "any"}) {
    EXPECT_EQ(ZELDataTypePtr(name)->getDefaultValue().as<qvArray*>(), nullptr) << name;
  }
}

TEST(ArrayTypes, CountDimensionsOtherThanOneAndHaveNoOrder) {
  ZELDataTypePtr const any("any");
  ArrayType const* const shape = ArrayType::get(any);
  EXPECT_EQ(shape->getNumberOfNonSingletonDimensions(nullptr), 2);
  EXPECT_EQ(shape->getNumberOfNonSingletonDimensions(zeros({1, 1}).array()), 0);
  EXPECT_EQ(shape->getNumberOfNonSingletonDimensions(zeros({1, 5}).array()), 1);
  EXPECT_EQ(shape->getNumberOfNonSingletonDimensions(zeros({0, 0}).array()), 2);
  EXPECT_EQ(shape->getNumberOfNonSingletonDimensions(zeros({2, 1, 3}).array()), 2);

  EXPECT_EQ(any->compare(Value::row({1, 2}).array(), Value::row({1, 2}).array()), 0);
  EXPECT_EQ(any->compare(Value::row({1, 2}).array(), Value::row({2, 1}).array()),
            ZELDataType::kUnordered);
  EXPECT_TRUE(any->canContainInterfaces());
  EXPECT_FALSE(ZELDataTypePtr("uint64 vector")->canContainInterfaces());
  EXPECT_TRUE(ZELDataTypePtr("cell vector")->canContainInterfaces());
  EXPECT_TRUE(ZELDataTypePtr("function_handle")->canContainInterfaces());
}

TEST(ArrayTypes, NansAreEqualOnlyOnRequestWithOrWithoutADispatcher) {
  standin::Host host;
  ZELDataTypePtr const any("any");
  Value const a = Value::row({1, NAN});
  Value const b = Value::row({1, NAN});
  for (Mdispatcher* const dispatcher : {Mdispatcher::pDMain, static_cast<Mdispatcher*>(nullptr)}) {
    ScopedValue const installed(Mdispatcher::pDMain, dispatcher);
    EXPECT_FALSE(any->isEqual(a.array(), b.array()));
    EXPECT_TRUE(isEqualWithEqualNans(any, a.array(), b.array()));
    EXPECT_TRUE(any->isEqual({}, Value::empty().array()));
  }
}

TEST(ArrayTypes, AnIsequalThatFailsOrGivesNothingMeansUnequal) {
  standin::Host host;
  host.writeClass("Odd", "class Odd\nmethod tf = isequal(a, b)");
  Value const odd = host.call("Odd");
  ZELDataTypePtr const any("any");

  EXPECT_FALSE(any->isEqual(odd.array(), odd.array()));
  host.bind("Odd.isequal", [] { standin::raiseError("odd:no", "No."); });
  EXPECT_FALSE(any->isEqual(odd.array(), odd.array()));
  host.bind("Odd.isequal", [] { return true; });
  EXPECT_TRUE(any->isEqual(odd.array(), odd.array()));
}

/// {a, 1, struct('f', {{...{b}...}}), a}, with b 40 cells deep.
class NestedObjects : public testing::Test {
 protected:
  NestedObjects() {
    Value deep = Value::adopt(omCreateZELOScalar(b_));
    for (int i = 0; i < 40; ++i) deep = Value::cell({deep});
    Value const a = Value::adopt(omCreateZELOScalar(a_));
    value_ = Value::cell({a, 1, Value::structure({{"f", deep}}), a});
  }

  static std::vector<ZELReferenceType> kindsIn(Value const& value) {
    qvArray const* deep = qvGetCell_730(value.array(), 2);
    while (!omIsZELO(deep)) deep = qvGetCell_730(deep, 0);
    return {zeliGetArrayElement(qvGetCell_730(value.array(), 0), 0).getReferenceType(),
            zeliGetArrayElement(deep, 0).getReferenceType()};
  }

  NativeClass class_{"Nested"};
  ZELInterfacePtr a_ = class_.make();
  ZELInterfacePtr b_ = class_.make();
  Value value_;
};

TEST_F(NestedObjects, AreFoundInOrderAsOftenAsTheyOccur) {
  std::vector<ZELInterface*> found;
  for (ZELInterface* const object : ZELDataTypePtr("any")->getInterfaces(value_.array())) {
    found.push_back(object);
  }
  EXPECT_THAT(found, ElementsAre(a_.get(), b_.get(), a_.get()));
}

TEST_F(NestedObjects, ChangeTheirKindInTheCopyAlone) {
  using enum ZELReferenceType;
  Value const internal = Value::adopt(zeloConvertArrayToInternal(value_.array()));
  Value const external = Value::adopt(zeloConvertArrayToExternal(internal.array()));
  EXPECT_THAT(kindsIn(value_), ElementsAre(External, External));
  EXPECT_THAT(kindsIn(internal), ElementsAre(Internal, Internal));
  EXPECT_THAT(kindsIn(external), ElementsAre(External, External));

  zeloConvertArrayToExternalInPlace(internal.array());
  EXPECT_THAT(kindsIn(internal), ElementsAre(External, External));
}

TEST_F(NestedObjects, OneThatIsTheWholeValueChangesItsKindToo) {
  using enum ZELReferenceType;
  Value const whole = Value::adopt(omCreateZELOScalar(a_));
  Value const internal = Value::adopt(zeloConvertArrayToInternal(whole.array()));
  EXPECT_EQ(zeliGetArrayElement(whole.array(), 0).getReferenceType(), External);
  EXPECT_EQ(zeliGetArrayElement(internal.array(), 0).getReferenceType(), Internal);
  zeloConvertArrayToExternalInPlace(internal.array());
  EXPECT_EQ(zeliGetArrayElement(internal.array(), 0).getReferenceType(), External);
}

TEST_F(NestedObjects, ConvertedInPlaceKeepEveryHoldOnTheirHeader) {
  using enum ZELReferenceType;
  auto const kindsOf = [](Value const& value) {
    return omIsZELO(value.array())
               ? std::vector{zeliGetArrayElement(value.array(), 0).getReferenceType()}
               : kindsIn(value);
  };
  std::size_t const arrays = standin::liveArrayCount();
  for (Value const& original : {value_, Value::adopt(omCreateZELOScalar(a_))}) {
    Value const held = Value::adopt(zeloConvertArrayToInternal(original.array()));
    qvArray* const second = qvAddReference(held.array());

    zeloConvertArrayToExternalInPlace(held.array());
    EXPECT_THAT(kindsOf(held), Each(External));
    EXPECT_EQ(held.array()->reference_count, 1);
    zeloConvertArrayToInternalInPlace(held.array());
    EXPECT_THAT(kindsOf(held), Each(Internal));

    qvDestroyArray(second);
    EXPECT_THAT(kindsOf(held), Each(Internal));
    EXPECT_THAT(kindsOf(original), Each(External));
  }
  EXPECT_EQ(standin::liveArrayCount(), arrays);
}

TEST(HostHandles, AreConvertedByTheHostsHooks) {
  zeloSetIsHandleFcn([](qvArray const* array) { return array->get_class_id() == kQvInt8; });
  zeloSetExtIntConvFcns([](qvArray* array) { --*qvGetData<std::int8_t>(array); },
                        [](qvArray* array) { ++*qvGetData<std::int8_t>(array); });
  ScopeExit const uninstall([] {
    zeloSetIsHandleFcn(nullptr);
    zeloSetExtIntConvFcns(nullptr, nullptr);
  });

  Value const original = Value::cell({zeros({1, 1}, kQvInt8)});
  Value const copy = Value::adopt(zeloConvertArrayToInternal(original.array()));
  EXPECT_EQ(original.cells()[0].scalar(), 0);
  EXPECT_EQ(copy.cells()[0].scalar(), 1);
  zeloConvertArrayToExternalInPlace(copy.array());
  EXPECT_EQ(copy.cells()[0].scalar(), 0);

  // Also one that is the whole value, and no other array.
  Value const bare = zeros({1, 1}, kQvInt8);
  Value const bareCopy = Value::adopt(zeloConvertArrayToInternal(bare.array()));
  EXPECT_EQ(bare.scalar(), 0);
  EXPECT_EQ(bareCopy.scalar(), 1);
  zeloConvertArrayToExternalInPlace(bareCopy.array());
  EXPECT_EQ(bareCopy.scalar(), 0);
}

class Pools : public testing::Test {
 protected:
  PoolElementPtr tuple(char const* text, int number) const {
    ZELValue const values[] = {text, number};
    return pool_->getElement(values, 2);
  }

  ZELDataTypePtr types_[2] = {ZELDataTypePtr("string"), ZELDataTypePtr("int32 scalar")};
  PoolPtr pool_{types_, 2};
};

TEST_F(Pools, AWriteMovesOnlyItsOwnHandle) {
  PoolElementPtr const other = tuple("a", 1);
  PoolElementPtr handle = tuple("a", 1);
  EXPECT_TRUE(handle == other);

  pool_->setProperty(handle, "b", 0);
  EXPECT_STREQ(other.getProperty(0).as<char*>(), "a");
  EXPECT_TRUE(handle == tuple("b", 1));

  PoolElement const* const unshared = handle.operator->();
  pool_->setProperty(handle, "c", 0);
  EXPECT_EQ(handle.operator->(), unshared);
  EXPECT_STREQ(handle.getProperty(0).as<char*>(), "c");

  pool_->setProperty(handle, "a", 0);
  EXPECT_TRUE(handle == other);
}

TEST_F(Pools, RefuseWrongSizesAndIndices) {
  PoolElementPtr handle = tuple("a", 1);
  auto const invalidIndex =
      Raises("VELKOR:class:PoolInvalidIndex",
             "Invalid index for property value.  Valid index values are 0 to 1.");
  EXPECT_THAT([&] { return pool_->getElement(nullptr, 0); },
              Raises("VELKOR:class:PoolSizeMismatch"));
  EXPECT_THAT([&] { return handle.getProperty(2); }, invalidIndex);
  EXPECT_THAT([&] { pool_->setProperty(handle, 0, 5); }, invalidIndex);
}

}  // namespace
}  // namespace zelo
