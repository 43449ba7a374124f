// The size of an array.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <standin/qv/array.hpp>

using namespace standin;

namespace {

/// Where the element at `index` of an array of size `from` lies at size `to`, if it is still there.
std::optional<std::size_t> relocate(std::size_t index, Dimensions from, Dimensions to) {
  std::size_t result = 0;
  std::size_t stride = 1;
  for (std::size_t d = 0; d < std::max(from.size(), to.size()); ++d) {
    std::size_t const subscript = index % sizeAlong(from, d);
    if (subscript >= sizeAlong(to, d)) return std::nullopt;
    index /= sizeAlong(from, d);
    result += subscript * stride;
    stride *= sizeAlong(to, d);
  }
  return result;
}

std::size_t readSize(qvArray const* argument, std::size_t index) {
  constexpr Number kLargestSize = 0x1p53L;
  Number const size = numberAt(argument, index);
  if (size != std::floor(size) || size > kLargestSize) {
    qvErrMsgIdAndTxt("VELKOR:badSize", "A size must be a whole number.");
  }
  return size < 0 ? 0 : static_cast<std::size_t>(size);
}

}  // namespace

std::size_t standin::countElements(Dimensions dimensions) {
  std::size_t count = 1;
  bool overflows = false;
  for (std::size_t const size : dimensions) {
    if (size == 0) return 0;
    overflows |= __builtin_mul_overflow(count, size, &count);
  }
  if (overflows) qvErrMsg(kQvOutOfMemory);
  return count;
}

std::size_t qvGetN(qvArray const* array) noexcept {
  std::size_t columns = 1;
  for (std::size_t const size : dimensionsOf(array).subspan(1)) columns *= size;
  return columns;
}

bool qvIsSameSize(qvArray const* a, qvArray const* b) noexcept {
  return std::ranges::equal(dimensionsOf(a), dimensionsOf(b));
}

void qvSetDimensions_730(qvArray* array, std::size_t const* dimensions,
                         std::size_t dimensionCount) {
  setDimensions(array, {dimensions, dimensionCount});
}

void standin::setDimensions(qvArray* array, Dimensions dimensions) {
  std::size_t* const inHeader = self(array).matrixDimensions;
  if (dimensions.size() == 2 && array->dimensions == inHeader) {
    return setMatrixSize(self(array), dimensions[0], dimensions[1]);
  }
  std::size_t dimensionCount = dimensions.size();
  while (dimensionCount > 2 && dimensions[dimensionCount - 1] == 1) --dimensionCount;
  Dimensions const sizes = dimensions.first(dimensionCount);
  std::size_t const elementCount = countElements(sizes);

  std::size_t* storage = inHeader;
  if (dimensionCount > 2) {
    storage = static_cast<std::size_t*>(varnMalloc(sizes.size_bytes()));
    if (!storage) qvErrMsg(kQvOutOfMemory);
    std::ranges::copy(sizes, storage);
  } else {
    storage[0] = sizeAlong(sizes, 0);
    storage[1] = sizeAlong(sizes, 1);
  }
  if (array->dimensions != inHeader) varnFree(array->dimensions);
  array->dimensions = storage;
  array->dimension_count = std::max<std::size_t>(dimensionCount, 2);
  array->element_count = elementCount;
}

void qvSetM_730(qvArray* array, std::size_t rows) {
  qvSetDimensions_730(array, std::array{rows, qvGetN(array)}.data(), 2);
}

void qvSetN_730(qvArray* array, std::size_t columns) {
  qvSetDimensions_730(array, std::array{qvGetM(array), columns}.data(), 2);
}

void qvResizeArray(qvArray* array, std::size_t dimensionCount, std::size_t const* dimensions) {
  ArrayPtr const resized = createLike(array, {dimensions, dimensionCount});
  std::size_t const size = qvGetElementSize(array);
  for (std::size_t from = 0; array->data && from < array->element_count; ++from) {
    auto const to = relocate(from, dimensionsOf(array), dimensionsOf(resized.get()));
    if (!to) continue;
    if (array->shared_link) {
      copyElement(resized.get(), *to, array, from);
    } else {
      char* const element = qvGetData<char>(array) + from * size;
      std::swap_ranges(element, element + size, qvGetData<char>(resized.get()) + *to * size);
    }
  }
  swapValues(self(array), self(resized.get()));
}

std::size_t qvGetDims(int nrhs, qvArray const* const* prhs, std::size_t* dimensions,
                      std::size_t* dimensionCount) {
  std::vector<std::size_t> sizes;
  for (int i = 0; i < nrhs; ++i) {
    qvArray const* argument = orEmpty(prhs[i]);
    bool const isRow = qvGetM(argument) == 1 && argument->dimension_count == 2;
    bool const fits = nrhs == 1 ? isRow && !qvIsEmpty(argument) : qvIsScalar(argument);
    if (!fits || !(qvIsNumeric(argument) || qvIsLogical(argument))) {
      qvErrMsgIdAndTxt("VELKOR:badSize", "A size must be one numeric row, or several scalars.");
    }
    for (std::size_t k = 0; k < argument->element_count; ++k) {
      sizes.push_back(readSize(argument, k));
    }
  }
  if (sizes.size() < 2) sizes.resize(2, sizes.empty() ? 0 : sizes.front());
  if (sizes.size() > *dimensionCount) qvErrMsg(kQvInvalidArgument);
  std::ranges::copy(sizes, dimensions);
  *dimensionCount = sizes.size();
  return countElements(sizes);
}

bool qvGetNumberOfBytes(qvArray const* array, std::size_t* bytes) {
  *bytes = 0;
  std::vector<qvArray const*> pending{array};
  while (!pending.empty()) {
    qvArray const* next = orEmpty(pending.back());
    pending.pop_back();
    std::size_t own = next->element_count * qvGetElementSize(next);
    if (isOpaque(next) && !qvGetCallbacks(next).getNumberOfBytes(next, &own)) return false;
    *bytes += own;
    auto const slots = slotsOf(next);
    pending.insert(pending.end(), slots.begin(), slots.end());
  }
  return true;
}
