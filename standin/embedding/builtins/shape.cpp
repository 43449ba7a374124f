// Functions that tell or change the arrangement of an array's elements.

#include <algorithm>
#include <cmath>
#include <numeric>

#include <standin/embedding/builtins/indexing.hpp>

namespace standin::builtin {
namespace {

// Builds the result's dimensions from fastest to slowest, extending the list of source positions
// by each dimension's stride in column-major order. For a 2-by-3 array and order {1, 0}, stride 2
// gives 0, 2, 4, then stride 1 adds 1, 3, 5, so gather reads 0, 2, 4, 1, 3, 5 into a 3-by-2
// result. A dimension of size 0 leaves the list empty.
ArrayPtr permuted(qvArray const* array, Positions const& order) {
  Sizes size;
  Positions positions{0};
  for (std::size_t const d : order) {
    // A d past the array's last dimension is clamped, so that first() stays in range.
    Dimensions const before = dimensionsOf(array).first(std::min(d, array->dimension_count));
    std::size_t const stride = countElements(before);
    size.push_back(sizeAlong(dimensionsOf(array), d));
    Positions extended;
    for (std::size_t i = 0; i < size.back(); ++i) {
      for (std::size_t const base : positions) extended.push_back(base + i * stride);
    }
    positions = std::move(extended);
  }
  return gather(array, positions, size);
}

Sizes readSize(Inputs in) {
  // count goes in as the room in size and comes back as the number of sizes to keep. A single
  // argument may be a whole vector of sizes.
  std::size_t count = std::max<std::size_t>(in.size() == 1 ? in[0]->element_count : in.size(), 2);
  Sizes size(count);
  qvGetDims(static_cast<int>(in.size()), in.data(), size.data(), &count);
  size.resize(count);
  return size;
}

// values must not hold more elements than size spans, but may hold fewer: zeros passes none and
// relies on the array being created with zeros.
ArrayPtr numbers(Dimensions size, std::span<std::size_t const> values) {
  ArrayPtr result(qvCreateNumericArray_730(size.size(), size.data(), kQvDouble));
  std::ranges::copy(values, qvGetData<double>(result.get()));
  return result;
}

bool isLess(qvArray const* array, std::size_t a, std::size_t b) {
  if (holdsNumbers(array)) {
    Number const x = numberAt(array, a);
    Number const y = numberAt(array, b);
    // NaN ranks after the numbers and equal to another NaN, which keeps this a strict weak order,
    // as the sort requires.
    return x < y || (std::isnan(y) && !std::isnan(x));
  }
  if (qvIsCell(array)) {
    return qvArrayToStdString(qvGetCell_730(array, a)) <
           qvArrayToStdString(qvGetCell_730(array, b));
  }
  ArrayPtr const x = gather(array, {a}, {});
  ArrayPtr const y = gather(array, {b}, {});
  qvArray const* const operands[] = {x.get(), y.get()};
  qvArray* answer = nullptr;
  dispatchOnFirst("lt", 1, &answer, operands);
  return qvGetScalar(ArrayPtr(answer).get()) != 0;
}

}  // namespace

ArrayPtr transpose(Inputs in) {
  if (in[0]->dimension_count > 2) qvErrMsg(kQvSizeMismatch);
  return permuted(in[0], {1, 0});
}

ArrayPtr ctranspose(Inputs in) {
  ArrayPtr result = transpose(in);
  for (std::size_t i = 0; result->is_complex && i < result->element_count; ++i) {
    setNumber(result.get(), i, -numberAt(result.get(), i, Part::kImaginary), Part::kImaginary);
  }
  return result;
}

ArrayPtr permute(Inputs in) {
  Positions order;
  for (std::size_t i = 0; i < in[1]->element_count; ++i) order.push_back(positionAt(in[1], i));
  // order may be longer than the array has dimensions, but not shorter. For a matrix {2, 0, 1}
  // passes, while {0} and {0, 0} are refused.
  Positions all(std::max(order.size(), in[0]->dimension_count));
  std::iota(all.begin(), all.end(), 0);
  if (!std::ranges::is_permutation(order, all)) qvErrMsg(kQvInvalidArgument);
  return permuted(in[0], order);
}

ArrayPtr reshape(Inputs in) {
  Sizes const size = readSize(in.subspan(1));
  if (countElements(size) != in[0]->element_count) qvErrMsg(kQvSizeMismatch);
  ArrayPtr result = share(in[0]);
  qvSetDimensions_730(result.get(), size.data(), size.size());
  return result;
}

ArrayPtr zeros(Inputs in) { return numbers(in.empty() ? Sizes{} : readSize(in), {}); }

void size(int nlhs, qvArray** plhs, Inputs in) {
  Dimensions const sizes = dimensionsOf(in[0]);
  if (in.size() > 1) {
    if (!qvIsScalar(in[1])) qvErrMsg(kQvInvalidArgument);
    plhs[0] = qvCreateDoubleScalar(static_cast<double>(sizeAlong(sizes, positionAt(in[1], 0))));
  } else if (nlhs < 2) {
    plhs[0] = numbers(Sizes{1, sizes.size()}, sizes).release();
  } else {
    // The last output takes all remaining dimensions.
    Sizes folded(nlhs, 1);
    // A 2-by-3-by-4 array gives 2 and 12 for two outputs, and 2, 3, 4, 1 for four.
    for (std::size_t d = 0; d < sizes.size(); ++d) {
      folded[std::min(d, folded.size() - 1)] *= sizes[d];
    }
    for (std::size_t const size : folded) *plhs++ = qvCreateDoubleScalar(static_cast<double>(size));
  }
}

/// Rising, along the first dimension whose size is not 1.
void sort(int nlhs, qvArray** plhs, Inputs in) {
  if (nlhs > 2) qvErrMsg(kQvTooManyOutputs);
  Dimensions const size = dimensionsOf(in[0]);
  auto const along = std::ranges::find_if(size, [](std::size_t n) { return n != 1; });
  // The dimensions before this one are all 1, so elements that are sorted together are neighbours:
  // a 3-by-2 array has two runs of 3. An empty array may make run 0, but then the loop below is
  // not entered.
  std::size_t const run = along == size.end() ? 1 : *along;

  Positions order(in[0]->element_count);
  std::iota(order.begin(), order.end(), 0);
  for (std::size_t first = 0; first < order.size(); first += run) {
    std::ranges::stable_sort(std::span(order).subspan(first, run),
                             [&](std::size_t a, std::size_t b) { return isLess(in[0], a, b); });
  }
  ArrayPtr sorted = gather(in[0], order, size);
  if (nlhs > 1) {
    // gather needed positions in the whole array, but this output counts from 1 within each run:
    // in runs of 3, position 4 becomes 4 % 3 + 1 = 2.
    for (std::size_t& position : order) position = position % run + 1;
    plhs[1] = numbers(size, order).release();
  }
  plhs[0] = sorted.release();
}

}  // namespace standin::builtin
