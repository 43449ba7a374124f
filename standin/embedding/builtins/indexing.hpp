// Moving elements between arrays: what indexing, assignment and concatenation have in common.

#pragma once

#include <vector>

#include <standin/embedding/builtins/functions.hpp>

namespace standin::builtin {

using Sizes = std::vector<std::size_t>;
using Positions = std::vector<std::size_t>;

inline ArrayPtr share(qvArray const* array) {
  return ArrayPtr(qvCreateSharedDataCopy(orEmpty(array)));
}

/// Whether the array is [], which has no say in the class of a result.
bool isPlaceholder(qvArray const* array);

/// How strongly the class of `array` prevails when arrays meet in one: the highest wins, and [] is
/// the lowest.
int dominance(qvArray const* array);

/// The array among `arrays` whose class they all take when they meet in one: the first of the
/// highest dominance.
qvArray const* dominantArray(Inputs arrays);

/// Whether `array` is laid out as `model` is already, so that conform would only share it.
bool conforms(qvArray const* array, qvArray const* model, bool complex);

/// `array`, laid out as `model` is. Raises VELKOR:classMismatch when it cannot be.
ArrayPtr conform(qvArray const* array, qvArray const* model, bool complex);

/// An array of that size with the elements of `array` at `positions`.
ArrayPtr gather(qvArray const* array, Positions const& positions, Dimensions size);

/// `array(subscripts...)`. A subscript is numbers, a logical mask or ':'.
ArrayPtr selectElements(qvArray const* array, Inputs subscripts);

/// The result of `array(subscripts...) = value`; [] deletes. Gaps take `filler`; without one they
/// are zero, or default objects.
ArrayPtr assignElements(qvArray const* array, Inputs subscripts, qvArray const* value,
                        qvArray const* filler = nullptr);

/// Calls what `name` means for the first input: its class's method, else the built-in function.
void dispatchOnFirst(char const* name, int nlhs, qvArray** plhs, Inputs in);

}  // namespace standin::builtin
