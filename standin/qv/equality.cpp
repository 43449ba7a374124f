// The two comparisons of arrays. They share one walk, which keeps its own stack.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

#include <standin/qv/array.hpp>

using namespace standin;

namespace {

using Pairs = std::vector<std::pair<qvArray const*, qvArray const*>>;

/// Adds the slots that correspond; false when the fields differ. Their order does not count.
bool pairSlots(qvArray const* a, qvArray const* b, Pairs& pending) {
  if (qvIsCell(a)) {
    for (std::size_t i = 0; i < a->element_count; ++i) {
      pending.emplace_back(qvGetCell_730(a, i), qvGetCell_730(b, i));
    }
  }
  for (int field = 0; field < qvGetNumberOfFields(a); ++field) {
    int const other = qvGetFieldNumber(b, qvGetFieldNameByNumber(a, field));
    if (other < 0) return false;
    for (std::size_t i = 0; i < a->element_count; ++i) {
      pending.emplace_back(qvGetFieldByNumber_730(a, i, field),
                           qvGetFieldByNumber_730(b, i, other));
    }
  }
  return a->field_count == b->field_count;
}

/// Whether `match` holds for the two arrays and for each pair that is nested in them. It is given
/// arrays of one size, and looks at all but their slots.
template <typename Match>
bool matchThroughout(qvArray const* a, qvArray const* b, Match match) {
  Pairs pending;
  while (true) {
    a = orEmpty(a);
    b = orEmpty(b);
    if (!qvIsSameSize(a, b) || !match(a, b) || !pairSlots(a, b, pending)) return false;
    if (pending.empty()) return true;
    std::tie(a, b) = pending.back();
    pending.pop_back();
  }
}

template <typename T, typename Equal>
bool allElements(qvArray const* a, qvArray const* b, Equal equal) {
  return std::equal(qvGetData<T>(a), qvGetData<T>(a) + a->element_count, qvGetData<T>(b), equal);
}

bool areNumbersEqual(qvArray const* a, qvArray const* b, bool nansEqual) {
  for (std::size_t i = 0; i < a->element_count; ++i) {
    for (Part const part : {Part::kReal, Part::kImaginary}) {
      Number const x = numberAt(a, i, part);
      Number const y = numberAt(b, i, part);
      if (x != y && !(nansEqual && std::isnan(x) && std::isnan(y))) return false;
    }
  }
  return true;
}

bool areLevelsEqual(qvArray const* a, qvArray const* b, bool nansEqual) {
  if (holdsNumbers(a) && holdsNumbers(b)) return areNumbersEqual(a, b, nansEqual);
  if (a->class_id != b->class_id) return false;
  if (isOpaque(a)) {
    return a->opaque_type == b->opaque_type && qvGetCallbacks(a).isEqual(a, b, nansEqual);
  }
  if (a->class_id == kQvFunctionHandle) return allElements<FunctionHandle>(a, b, areHandlesEqual);
  return qvGetTypeID(a) == qvGetTypeID(b);
}

/// The lowest bit of an opaque element says how it is held, not what it is.
bool isSameOpaqueElement(void* a, void* b) {
  return (reinterpret_cast<std::uintptr_t>(a) | 1) == (reinterpret_cast<std::uintptr_t>(b) | 1);
}

bool areLevelsIdentical(qvArray const* a, qvArray const* b) {
  if (a->class_id != b->class_id || a->is_complex != b->is_complex ||
      a->opaque_type != b->opaque_type || qvGetTypeID(a) != qvGetTypeID(b)) {
    return false;
  }
  if (isOpaque(a)) return allElements<void*>(a, b, isSameOpaqueElement);
  if (a->class_id == kQvFunctionHandle) return allElements<FunctionHandle>(a, b, areHandlesEqual);
  for (int field = 0; field < qvGetNumberOfFields(a); ++field) {
    if (qvGetFieldNumber(b, qvGetFieldNameByNumber(a, field)) != field) return false;
  }
  return !holdsNumbers(a) || qvIsEmpty(a) ||
         std::memcmp(a->data, b->data, a->element_count * qvGetElementSize(a)) == 0;
}

}  // namespace

bool qvAreMatricesEqualNanOptional(qvArray const* a, qvArray const* b, bool nansEqual) {
  return matchThroughout(
      a, b, [=](qvArray const* x, qvArray const* y) { return areLevelsEqual(x, y, nansEqual); });
}

bool qvIsIdentical(qvArray const* a, qvArray const* b) {
  return matchThroughout(a, b, areLevelsIdentical);
}
