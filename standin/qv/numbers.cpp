// The numbers in numeric, logical and character arrays.

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include <standin/qv/array.hpp>

namespace standin {
namespace {

/// Calls `action` with a pointer to the array's numbers, in their own type.
template <typename Action>
auto withNumbers(qvArray const* array, Action action) {
  void* const data = array->data;
  switch (array->class_id) {
    case kQvLogical:
      return action(static_cast<bool*>(data));
    case kQvChar:
      return action(static_cast<qvChar*>(data));
    case kQvSingle:
      return action(static_cast<float*>(data));
    case kQvInt8:
      return action(static_cast<std::int8_t*>(data));
    case kQvUint8:
      return action(static_cast<std::uint8_t*>(data));
    case kQvInt16:
      return action(static_cast<std::int16_t*>(data));
    case kQvUint16:
      return action(static_cast<std::uint16_t*>(data));
    case kQvInt32:
      return action(static_cast<std::int32_t*>(data));
    case kQvUint32:
      return action(static_cast<std::uint32_t*>(data));
    case kQvInt64:
      return action(static_cast<std::int64_t*>(data));
    case kQvUint64:
      return action(static_cast<std::uint64_t*>(data));
    default:
      return action(static_cast<double*>(data));
  }
}

template <typename T>
T saturate(Number value) {
  if constexpr (std::is_same_v<T, bool>) {
    return static_cast<T>(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    // From half a unit beyond the largest on, the nearest is the infinity, which a conversion of
    // a number that far out would leave undefined.
    using Limits = std::numeric_limits<T>;
    Number const beyond = std::ldexp(Number{1}, Limits::max_exponent - Limits::digits - 1);
    if (std::abs(value) >= Limits::max() + beyond) return std::copysign(Limits::infinity(), value);
    return static_cast<T>(value);
  } else {
    using Limits = std::numeric_limits<T>;
    if (std::isnan(value)) return 0;
    return static_cast<T>(std::clamp<Number>(std::round(value), Limits::min(), Limits::max()));
  }
}

std::size_t offsetOf(qvArray const* array, std::size_t index, Part part) {
  return array->is_complex ? 2 * index + (part == Part::kImaginary ? 1 : 0) : index;
}

}  // namespace

Number numberAt(qvArray const* array, std::size_t index, Part part) noexcept {
  if (part == Part::kImaginary && !array->is_complex) return 0;
  std::size_t const offset = offsetOf(array, index, part);
  return withNumbers(array, [&](auto* numbers) { return static_cast<Number>(numbers[offset]); });
}

void setNumber(qvArray* array, std::size_t index, Number value, Part part) noexcept {
  if (part == Part::kImaginary && !array->is_complex) return;
  std::size_t const offset = offsetOf(array, index, part);
  withNumbers(array, [&]<typename T>(T* numbers) { numbers[offset] = saturate<T>(value); });
}

ArrayPtr convertNumbers(qvArray const* array, qvClassID classID, qvComplexity complexity) {
  ArrayPtr result(
      qvCreateNumericArray_730(array->dimension_count, array->dimensions, classID, complexity));
  for (std::size_t i = 0; i < array->element_count; ++i) {
    for (Part const part : {Part::kReal, Part::kImaginary}) {
      setNumber(result.get(), i, numberAt(array, i, part), part);
    }
  }
  return result;
}

std::size_t positionAt(qvArray const* index, std::size_t element) {
  constexpr Number kLargestIndex = 0x1p53L;
  Number const value = holdsNumbers(index) ? numberAt(index, element) : 0;
  if (value < 1 || value > kLargestIndex || value != std::floor(value)) {
    qvErrMsgIdAndTxt("VELKOR:badIndex", "An index must be a whole number above zero.");
  }
  return static_cast<std::size_t>(value) - 1;
}

void raiseIndexOutOfBounds() {
  qvErrMsgIdAndTxt("VELKOR:indexOutOfBounds", "The index lies outside the array.");
}

}  // namespace standin

using namespace standin;

double qvGetScalar(qvArray const* array) noexcept {
  if (!array || !holdsNumbers(array) || qvIsEmpty(array)) return 0;
  return withNumbers(array, [](auto* numbers) { return static_cast<double>(*numbers); });
}

int qvGetScalarInt(qvArray const* array) noexcept {
  return saturate<int>(std::trunc(qvGetScalar(array)));
}

bool qvIsLogicalScalar(qvArray const* array) noexcept {
  return array && qvIsLogical(array) && qvIsScalar(array);
}

bool qvIsLogicalScalarTrue(qvArray const* array) noexcept {
  return qvIsLogicalScalar(array) && *qvGetData<bool>(array);
}

qvArray* qvMustBe(qvArray* array, qvClassID classID) {
  if (array->class_id == classID) return array;
  if (isOpaque(array)) {
    if (qvArray* converted = qvGetCallbacks(array).convert(array, classID)) return converted;
  } else if (holdsNumbers(array) && holdsNumbers(classID)) {
    return convertNumbers(array, classID, array->is_complex ? kQvComplex : kQvReal).release();
  }
  qvErrMsgIdAndTxt("VELKOR:invalidConversion", "A value of class %s cannot be converted to %s.",
                   qvGetClassName(array), qvArrayClassIDName(classID));
}

qvArray* qvSubscriptedReference(qvArray const* array, qvArray const* index) {
  ArrayPtr result = createLike(array, dimensionsOf(index));
  for (std::size_t i = 0; i < index->element_count; ++i) {
    std::size_t const position = positionAt(index, i);
    if (position >= array->element_count) raiseIndexOutOfBounds();
    copyElement(result.get(), i, array, position);
  }
  return result.release();
}
