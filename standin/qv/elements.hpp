// Work on the elements of an array of any class, for the library and the built-in functions.

#pragma once

#include <cstddef>
#include <span>

#include <standin/qv/control.hpp>
#include <zelo/host/qv.hpp>

namespace standin {

using Dimensions = std::span<std::size_t const>;

inline Dimensions dimensionsOf(qvArray const* array) noexcept {
  return {array->dimensions, array->dimension_count};
}

/// Every array has size 1 along the dimensions that it lacks.
inline std::size_t sizeAlong(Dimensions dimensions, std::size_t dimension) noexcept {
  return dimension < dimensions.size() ? dimensions[dimension] : 1;
}

/// Asks for the header of `array` from memory: the lines from its class to its dispatcher's id,
/// which hold what a pass over many headers reads. A matrix's sizes lie further on.
inline void prefetchHeader(qvArray const* array) noexcept {
  __builtin_prefetch(&array->class_id);
  __builtin_prefetch(&array->dispatcher_id);
}

/// How many places ahead a pass over many arrays asks for the next, so that their loads overlap.
/// No further: the loads that can be under way at once are few.
inline constexpr std::size_t kPrefetchDistance = 8;

/// For a pass that reads only the headers of `arrays`, at step `i`.
inline void prefetchHeaderAhead(std::span<qvArray const* const> arrays, std::size_t i) noexcept {
  if (i + kPrefetchDistance < arrays.size()) prefetchHeader(arrays[i + kPrefetchDistance]);
}

/// The product of the sizes. Raises the out-of-memory error when it overflows.
std::size_t countElements(Dimensions dimensions);

inline bool hasFields(qvArray const* array) noexcept {
  return qvIsStruct(array) || array->class_id == kQvObject;
}

inline bool isOpaque(qvArray const* array) noexcept { return array->class_id == kQvOpaque; }

inline bool holdsNumbers(qvClassID classID) noexcept {
  return classID == kQvLogical || classID == kQvChar ||
         (classID >= kQvDouble && classID <= kQvUint64);
}

inline bool holdsNumbers(qvArray const* array) noexcept { return holdsNumbers(array->class_id); }

/// The slots of a cell, struct or old-style object; none for any other array.
std::span<qvArray*> slotsOf(qvArray const* array) noexcept;

/// What a null slot stands for: a 0-by-0 double array that is never destroyed.
qvArray const* emptySlotArray() noexcept;
/// `array`, or emptySlotArray() for null.
inline qvArray const* orEmpty(qvArray const* array) noexcept {
  return array ? array : emptySlotArray();
}

/// A temporary of that size with the class, fields and flags of `model`, and blank elements.
ArrayPtr createLike(qvArray const* model, Dimensions dimensions);

/// Replaces an element of the unshared `target` with a copy of one of `source`. The two must be
/// laid out alike: one class and complexity, and the same fields in the same order.
void copyElement(qvArray* target, std::size_t to, qvArray const* source, std::size_t from);

/// Wide enough for every value of every numeric class.
using Number = long double;

enum class Part { kReal, kImaginary };

/// For arrays that hold numbers. A real array's imaginary parts are 0.
Number numberAt(qvArray const* array, std::size_t index, Part part = Part::kReal) noexcept;
/// Rounds and saturates for the integer classes.
void setNumber(qvArray* array, std::size_t index, Number value, Part part = Part::kReal) noexcept;
/// A temporary with the numbers of `array` in another class.
ArrayPtr convertNumbers(qvArray const* array, qvClassID classID, qvComplexity complexity);

/// The position that an element of an index array names, counted from 0. Raises VELKOR:badIndex
/// unless the element is a whole number above 0.
std::size_t positionAt(qvArray const* index, std::size_t element);
[[noreturn]] void raiseIndexOutOfBounds();

}  // namespace standin
