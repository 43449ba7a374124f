/*
 * Converts values between their internal form and host arrays, with one converter per kind of
 * type. On the way out a converter builds a new array; on the way in it checks the array, raises
 * the error that fits, and extracts the value. Numbers pass through requireScalar and
 * scalarValueAs, which leads to saturate for integers and to narrow for floating types. AnyMC
 * copies whole arrays instead, and derives an empty array from its type's name when the value is
 * null.
 */
#include <cmath>
#include <concepts>
#include <limits>

#include <boost/numeric/conversion/cast.hpp>

#include <zelo/core/class.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/host/drosk/dispatcher.hpp>
#include <zelo/types/conversions.hpp>
#include <zelo/types/errors.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

/// The `T` nearest to the whole number `x`.
template <std::integral T, class Number>
T saturate(Number x) {
  using Limits = std::numeric_limits<T>;
  // For int64 the maximum 2^63 - 1 becomes 2^63 as a double, so x = 2^63 already counts as too
  // large here and gives the maximum. NaN fails this comparison and would reach the cast, so
  // callers must refuse it first.
  if constexpr (std::floating_point<Number>) {
    // The highest 64-bit integers round up as doubles, to a number that no longer fits.
    if (x >= static_cast<Number>(Limits::max())) return Limits::max();
  }
  // numeric_cast throws instead of wrapping, and the side of the overflow selects the limit: -200
  // for int8 gives -128, and -1 for uint8 gives 0.
  try {
    return boost::numeric_cast<T>(x);
  } catch (boost::numeric::negative_overflow const&) {
    return Limits::min();
  } catch (boost::numeric::positive_overflow const&) {
    return Limits::max();
  }
}

/// The `T` nearest to `x`, and an infinity of its sign beyond the largest, which converting a
/// number that far out would leave undefined.
template <std::floating_point T>
T narrow(double x) {
  using Limits = std::numeric_limits<T>;
  // For double nothing can be out of range and the check is compiled out. For float the margin is
  // 2^(128 - 24 - 1) = 2^103, half the distance between the two largest floats. NaN fails the
  // comparison and stays NaN through the cast.
  if constexpr (Limits::max() < std::numeric_limits<double>::max()) {
    // Half a unit beyond the largest, where the nearest would be the infinity.
    double const beyond = std::ldexp(1.0, Limits::max_exponent - Limits::digits - 1);
    if (std::abs(x) >= double{Limits::max()} + beyond) return std::copysign(Limits::infinity(), x);
  }
  return static_cast<T>(x);
}

/// The value of a real, numeric or logical scalar.
template <class T>
T scalarValueAs(qvArray const* scalar) {
  if constexpr (std::floating_point<T>) {
    // The value of a double scalar is its first element, as qvGetScalar reads it.
    if (scalar->get_class_id() == kQvDouble) return narrow<T>(*qvGetData<double>(scalar));
    return narrow<T>(qvGetScalar(scalar));
  } else {
    // Of all classes only these two hold numbers that a double does not.
    if (scalar->get_class_id() == kQvInt64) return saturate<T>(*qvGetData<std::int64_t>(scalar));
    // Reading these as a double would lose digits: 2^53 + 1 would arrive as 2^53.
    if (scalar->get_class_id() == kQvUint64) return saturate<T>(*qvGetData<std::uint64_t>(scalar));

    // A half is rounded away from zero, so 2.5 gives 3 and -2.5 gives -3. Integers have no NaN, so
    // it is refused here, while the floating branch above lets it through.
    double const x = qvGetScalar(scalar);
    if (qvIsNaN(x)) raise(RequireNumberMsgException());
    return saturate<T>(std::round(x));
  }
}

// Null gets the same error as an array of the wrong size, so callers may use the result without a
// check of their own.
qvArray const* requireScalar(ZELValue value) {
  auto const* const array = value.as<qvArray const*>();
  if (!array || !qvIsScalar(array)) raise(RequireScalarMsgException());
  return array;
}

// `classID` has to be the host class whose elements are of type `T`, because the value is written
// through a `T` pointer into an array created by class.
template <class T, qvClassID classID>
struct ScalarConversion final : ZELTypeConversion {
  ZELValue convertToExternal(ZELValue value) const override {
    qvArray* const scalar = qvCreateNumericMatrix_730(1, 1, classID);
    *qvGetData<T>(scalar) = value.as<T>();
    return scalar;
  }

  ZELValue convertToInternal(ZELValue array) const override {
    qvArray const* const scalar = requireScalar(array);
    if (!qvIsNumeric(scalar) && !qvIsLogical(scalar)) raise(RequireNumericMsgException());
    // A complex number is refused rather than stripped of its imaginary part. After these checks
    // scalarValueAs can rely on a single real element.
    if (qvIsComplex(scalar)) raise(RequireRealMsgException());
    return scalarValueAs<T>(scalar);
  }
};

struct BooleanMC final : ZELTypeConversion {
  ZELValue convertToExternal(ZELValue value) const override {
    return qvCreateLogicalScalar(value.as<bool>());
  }

  ZELValue convertToInternal(ZELValue value) const override {
    auto const* const array = value.as<qvArray const*>();
    // The class is checked before the size, so null and a double 1 both raise RequireLogical, and
    // only a logical array of another size raises RequireScalar.
    if (!array || !qvIsLogical(array)) raise(RequireLogicalMsgException());
    return *qvGetData<std::uint8_t>(requireScalar(array)) != 0;
  }
};

/// The character 0 goes out as an empty array.
struct CharMC final : ZELTypeConversion {
  ZELValue convertToExternal(ZELValue value) const override {
    auto const character = value.as<qvChar>();
    std::size_t const size = character == 0 ? 0 : 1;
    std::size_t const dimensions[] = {size, size};
    qvArray* const array = qvCreateCharArray_730(2, dimensions);
    // The empty array has no element to write to.
    if (character != 0) *qvGetData<qvChar>(array) = character;
    return array;
  }

  ZELValue convertToInternal(ZELValue array) const override {
    qvArray const* const scalar = requireScalar(array);
    if (!qvIsChar(scalar)) raise(RequireCharMsgException());
    return *qvGetData<qvChar>(scalar);
  }
};

struct StringMC final : ZELTypeConversion {
  ZELValue convertToExternal(ZELValue value) const override {
    return qvCreateString(orEmpty(value.as<char const*>()));
  }

  ZELValue convertToInternal(ZELValue value) const override {
    auto const* const array = value.as<qvArray const*>();
    if (!array) return {};
    if (!qvIsChar(array)) raise(RequireStringMsgException());
    // The text has to come from varnMalloc, since StringType::destroy releases it with varnFree.
    char* const text = qvCreateCStrFromArray(array, varnMalloc);
    if (!text) raiseOutOfMemory();
    return text;
  }
};

template <class Conversion>
void addHostConversion(char const* type) {
  ZELTypeRepository::addConversion("any", type, new Conversion);
}

}  // namespace

ZELValue AnyMC::convertToExternal(ZELValue value) const {
  auto const* const array = value.as<qvArray const*>();
  return array ? qvCreateSharedDataCopy(array) : makeEmptyValue();
}

ZELValue AnyMC::convertToInternal(ZELValue array) const {
  return qvCreateSharedCopyNotOnArrayList(array.as<qvArray const*>());
}

// Runs when a null value first needs a class. If the dispatcher is absent or does not know the
// name, classID_ stays kUnresolved and the next null value asks again, so a class that appears
// later is still found.
void AnyMC::resolveClass() const {
  if (Mdispatcher const* const dispatcher = Mdispatcher::pDMain) {
    int const classID = dispatcher->get_maybe_opaque_stypename_to_typeidx(typeName_.c_str());
    if (classID > kQvNone) classID_ = classID;
  }
  bool const isHostClass = classID_ > kQvNone && classID_ <= kQvObject;
  if (!isHostClass && ZELClass::getClass(typeName_)) isObjectClass_ = true;
}

// The converter of "any" starts out with kQvDouble and so never resolves a name. A struct array
// has its own creation call because it takes a field list, empty here. Names without a usable
// class, and function_handle, fall back to a 0-by-0 double.
qvArray* AnyMC::makeEmptyValue() const {
  if (classID_ == kUnresolved) resolveClass();
  if (isObjectClass_) return omCreateZELOEmpty(typeName_);
  if (classID_ == kQvStruct) return qvCreateStructMatrix_730(0, 0, 0, nullptr);
  bool const canBeEmpty = classID_ > kQvNone && classID_ < kQvFunctionHandle;
  return qvCreateNumericMatrix_730(0, 0, canBeEmpty ? classID_ : kQvDouble);
}

// The names must match those under which the types were added, and each `T` the machine type of
// its scalar type, since values are read back with as<T>().
void registerBuiltinConversions() {
  addHostConversion<BooleanMC>("logical scalar");
  addHostConversion<ScalarConversion<std::int8_t, kQvInt8>>("int8 scalar");
  addHostConversion<ScalarConversion<std::uint8_t, kQvUint8>>("uint8 scalar");
  addHostConversion<ScalarConversion<std::int16_t, kQvInt16>>("int16 scalar");
  addHostConversion<ScalarConversion<std::uint16_t, kQvUint16>>("uint16 scalar");
  addHostConversion<ScalarConversion<std::int32_t, kQvInt32>>("int32 scalar");
  addHostConversion<ScalarConversion<std::uint32_t, kQvUint32>>("uint32 scalar");
  addHostConversion<ScalarConversion<std::int64_t, kQvInt64>>("int64 scalar");
  addHostConversion<ScalarConversion<std::uint64_t, kQvUint64>>("uint64 scalar");
  addHostConversion<ScalarConversion<float, kQvSingle>>("single scalar");
  addHostConversion<ScalarConversion<double, kQvDouble>>("double scalar");
  addHostConversion<CharMC>("char scalar");
  addHostConversion<StringMC>("string");
  addHostConversion<AnyMC>("any");
}

}  // namespace zelo
