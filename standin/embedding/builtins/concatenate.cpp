#include <algorithm>

#include <standin/embedding/builtins/indexing.hpp>

namespace standin::builtin {
namespace {

constexpr std::size_t kMostDimensions = 64;

Sizes joinedSize(std::vector<qvArray const*> const& parts, std::size_t along) {
  std::size_t count = along + 1;
  for (qvArray const* part : parts) count = std::max(count, part->dimension_count);
  Sizes size(count);
  for (std::size_t d = 0; d < count; ++d) {
    if (d != along) size[d] = sizeAlong(dimensionsOf(parts.front()), d);
    for (qvArray const* part : parts) {
      std::size_t const own = sizeAlong(dimensionsOf(part), d);
      if (d == along) {
        size[d] += own;
      } else if (own != size[d]) {
        qvErrMsg(kQvSizeMismatch);
      }
    }
  }
  return size;
}

ArrayPtr concatenate(std::size_t along, Inputs arrays) {
  qvArray const* model = dominantArray(arrays);
  bool const complex = std::ranges::any_of(arrays, qvIsComplex);
  bool const allEmpty = std::ranges::all_of(arrays, qvIsEmpty);
  // Only the parts that had to change are new arrays; the others are read where they are.
  std::vector<ArrayPtr> changed;
  std::vector<qvArray const*> parts;
  parts.reserve(arrays.size());
  for (qvArray const* array : arrays) {
    qvArray const* part = array;
    if (!conforms(array, model, complex)) {
      changed.push_back(conform(array, model, complex));
      part = changed.back().get();
    }
    bool const isSizeless = qvGetM(array) == 0 && qvGetN(array) == 0;
    if (allEmpty ? !isSizeless : !qvIsEmpty(array)) parts.push_back(part);
  }
  if (parts.empty()) return createLike(model, Sizes{0, 0});

  Sizes const size = joinedSize(parts, along);
  ArrayPtr result = createLike(parts.front(), size);
  if (allEmpty) return result;

  // The parts take turns, once for each combination of the later subscripts.
  std::size_t const turns = countElements(Dimensions(size).subspan(along + 1));
  std::size_t to = 0;
  for (std::size_t turn = 0; turn < turns; ++turn) {
    for (qvArray const* part : parts) {
      std::size_t const run = part->element_count / turns;
      for (std::size_t i = 0; i < run; ++i) {
        copyElement(result.get(), to++, part, turn * run + i);
      }
    }
  }
  return result;
}

}  // namespace

ArrayPtr cat(Inputs in) {
  if (!qvIsScalar(in[0]) || positionAt(in[0], 0) >= kMostDimensions) qvErrMsg(kQvInvalidArgument);
  return concatenate(positionAt(in[0], 0), in.subspan(1));
}

ArrayPtr horzcat(Inputs in) { return concatenate(1, in); }

ArrayPtr vertcat(Inputs in) { return concatenate(0, in); }

}  // namespace standin::builtin
