#pragma once

#include <algorithm>
#include <functional>

#include <zelo/core/class.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {

/// Adds eq, ne, lt, gt, le and ge, which compare objects by their addresses.
void addRelationalOperators(ZELClass& handleClass);

/// How handle compares two arrays, element by element and by the objects' addresses: a scalar goes
/// with every element of the other. Where an operand is no object array every answer is
/// `unlikeResult`. Raises VELKOR:sizeMismatch.
template <class Compare, bool unlikeResult = false>
qvArray* compareHandles(qvArray const* a, qvArray const* b) {
  qvArray const* size = a;
  if (qvIsScalar(a)) {
    size = b;
  } else if (!qvIsScalar(b) && (qvGetM(a) != qvGetM(b) || qvGetN(a) != qvGetN(b))) {
    qvErrMsg(kQvSizeMismatch);
  }
  qvArray* const result =
      qvCreateLogicalArray_730(qvGetNumberOfDimensions(size), size->get_dimensions());
  bool* const answers = qvGetData<bool>(result);
  std::fill_n(answers, qvGetNumberOfElements(result), unlikeResult);

  auto const x = objectElements(a);
  auto const y = objectElements(b);
  if (x.empty() || y.empty()) return result;
  for (std::size_t i = 0; i < qvGetNumberOfElements(result); ++i) {
    answers[i] = Compare()(x[x.size() == 1 ? 0 : i].get(), y[y.size() == 1 ? 0 : i].get());
  }
  return result;
}

/// The comparisons of handle's six methods, by their names.
using HandleComparison = qvArray* (*)(qvArray const* a, qvArray const* b);
inline constexpr HandleComparison kHandleEq = compareHandles<std::equal_to<>>;
inline constexpr HandleComparison kHandleNe = compareHandles<std::not_equal_to<>, true>;
inline constexpr HandleComparison kHandleLt = compareHandles<std::less<>>;
inline constexpr HandleComparison kHandleGt = compareHandles<std::greater<>>;
inline constexpr HandleComparison kHandleLe = compareHandles<std::less_equal<>>;
inline constexpr HandleComparison kHandleGe = compareHandles<std::greater_equal<>>;

}  // namespace zelo
