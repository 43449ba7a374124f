#include <algorithm>
#include <span>

#include <standin/embedding/builtins/indexing.hpp>

namespace standin::builtin {
namespace {

constexpr std::size_t kMostDimensions = 64;

/// Asks for the header `ahead` places after `i` from memory, so that a pass over many parts
/// overlaps their loads. An opaque part's first element, which its class is about to read, is
/// asked for once its header has had time to come.
void prefetchAhead(std::span<qvArray const* const> arrays, std::size_t i) {
  constexpr std::size_t kAhead = 24;
  if (i + 2 * kAhead < arrays.size()) __builtin_prefetch(arrays[i + 2 * kAhead]);
  if (i + kAhead >= arrays.size()) return;
  qvArray const* const next = arrays[i + kAhead];
  if (isOpaque(next) && next->element_count != 0) __builtin_prefetch(qvGetData<void*>(next)[0]);
}

/// The size of the result, found part by part: the parts' sizes added along one dimension and the
/// same in every other, where a part has size 1 beyond its own dimensions. A part that does not
/// fit is only noted, so that the error can wait until every part has been conformed.
class JoinedSize {
 public:
  explicit JoinedSize(std::size_t along) : along_(along) {}

  void add(qvArray const* part) {
    Dimensions const own = dimensionsOf(part);
    if (size_.empty()) {
      // The first part gives the size in every other dimension.
      size_.resize(std::max(along_ + 1, own.size()));
      for (std::size_t d = 0; d < size_.size(); ++d) size_[d] = d == along_ ? 0 : sizeAlong(own, d);
    } else if (own.size() > size_.size()) {
      size_.resize(own.size(), 1);
    }
    for (std::size_t d = 0; d < size_.size(); ++d) {
      std::size_t const extent = sizeAlong(own, d);
      if (d == along_) {
        size_[d] += extent;
      } else if (extent != size_[d]) {
        fits_ = false;
      }
    }
  }

  /// Raises VELKOR:sizeMismatch if some part did not fit.
  Sizes const& size() const {
    if (!fits_) qvErrMsg(kQvSizeMismatch);
    return size_;
  }

 private:
  std::size_t along_;
  Sizes size_;
  bool fits_ = true;
};

ArrayPtr concatenate(std::size_t along, Inputs arrays) {
  // Each pass over many parts brings every header in from memory again, so what the parts decide
  // together is read in one: the class they all take, and whether the result is complex or empty.
  qvArray const* model = orEmpty(nullptr);
  int strongest = -1;
  bool complex = false;
  bool allEmpty = true;
  for (std::size_t i = 0; i < arrays.size(); ++i) {
    prefetchAhead(arrays, i);
    qvArray const* const array = arrays[i];
    int const rank = dominance(array);
    if (rank > strongest) {
      strongest = rank;
      model = array;
    }
    complex = complex || qvIsComplex(array);
    allEmpty = allEmpty && qvIsEmpty(array);
  }
  // Only the parts that had to change are new arrays; the others are read where they are.
  std::vector<ArrayPtr> changed;
  std::vector<qvArray const*> parts;
  parts.reserve(arrays.size());
  // Each part is measured while it is at hand.
  JoinedSize joined(along);
  for (std::size_t i = 0; i < arrays.size(); ++i) {
    prefetchAhead(arrays, i);
    qvArray const* const array = arrays[i];
    qvArray const* part = array;
    if (!conforms(array, model, complex)) {
      changed.push_back(conform(array, model, complex));
      part = changed.back().get();
    }
    bool const kept = allEmpty ? qvGetM(array) != 0 || qvGetN(array) != 0 : !qvIsEmpty(array);
    if (!kept) continue;
    parts.push_back(part);
    joined.add(part);
  }
  if (parts.empty()) return createLike(model, Sizes{0, 0});

  Sizes const& size = joined.size();
  ArrayPtr result = createLike(parts.front(), size);
  if (allEmpty) return result;

  // The parts take turns, once for each combination of the later subscripts.
  std::size_t const turns = countElements(Dimensions(size).subspan(along + 1));
  std::size_t to = 0;
  for (std::size_t turn = 0; turn < turns; ++turn) {
    for (std::size_t p = 0; p < parts.size(); ++p) {
      prefetchAhead(parts, p);
      qvArray const* const part = parts[p];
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
