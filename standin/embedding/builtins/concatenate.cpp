#include <algorithm>
#include <span>

#include <standin/embedding/builtins/indexing.hpp>

namespace standin::builtin {
namespace {

constexpr std::size_t kMostDimensions = 64;

/// Asks for what a pass that copies the elements is about to read of the parts ahead, in stages:
/// the header first, its data once the header has had time to come, and an opaque part's first
/// element, which its class is about to read, once the data has.
void prefetchElementsAhead(Inputs arrays, std::size_t i) {
  constexpr std::size_t kAhead = kPrefetchDistance;
  if (i + 3 * kAhead < arrays.size()) prefetchHeader(arrays[i + 3 * kAhead]);
  if (i + 2 * kAhead < arrays.size()) __builtin_prefetch(arrays[i + 2 * kAhead]->data);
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
    // A scalar has size 1 in every dimension, which it is told without a look at its sizes: they
    // lie apart from the header's other fields.
    bool const scalar = qvIsScalar(part);
    auto const extentAlong = [&](std::size_t d) { return scalar ? 1 : sizeAlong(own, d); };
    if (size_.empty()) {
      // The first part gives the size in every other dimension.
      size_.resize(std::max(along_ + 1, own.size()));
      for (std::size_t d = 0; d < size_.size(); ++d) size_[d] = d == along_ ? 0 : extentAlong(d);
    } else if (own.size() > size_.size()) {
      size_.resize(own.size(), 1);
    }
    for (std::size_t d = 0; d < size_.size(); ++d) {
      std::size_t const extent = extentAlong(d);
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

/// The parts as they go into the result: those that had to change are new arrays, and the others
/// are read where they are.
struct Joined {
  explicit Joined(std::size_t along) : size(along) {}

  void add(qvArray const* part) {
    parts.push_back(part);
    size.add(part);
  }

  std::vector<ArrayPtr> changed;
  std::vector<qvArray const*> parts;
  JoinedSize size;
};

/// What the parts decide together: the class that they all take, and whether the result is complex
/// or empty.
struct Survey {
  qvArray const* model = orEmpty(nullptr);
  bool complex = false;
  bool allEmpty = true;
  /// Whether each part is laid out as the first is. Each then conforms to the model, which is one
  /// of them, as it does to the first.
  bool alike = true;
};

/// Each pass over many parts brings every header in from memory again, so the first does all that
/// it can: it surveys the parts and, in case none has to change, joins those that are not empty.
Survey survey(Inputs arrays, Joined& asTheyAre) {
  Survey survey;
  int strongest = -1;
  for (std::size_t i = 0; i < arrays.size(); ++i) {
    prefetchHeaderAhead(arrays, i);
    qvArray const* const array = arrays[i];
    int const rank = dominance(array);
    if (rank > strongest) {
      strongest = rank;
      survey.model = array;
    }
    survey.complex = survey.complex || qvIsComplex(array);
    survey.alike = survey.alike && conforms(array, arrays.front(), arrays.front()->is_complex);
    if (qvIsEmpty(array)) continue;
    survey.allEmpty = false;
    if (survey.alike) asTheyAre.add(array);
  }
  return survey;
}

/// The parts laid out as the model is, without those that have no say in the result.
Joined conformParts(std::size_t along, Inputs arrays, Survey const& survey) {
  Joined joined(along);
  joined.parts.reserve(arrays.size());
  for (std::size_t i = 0; i < arrays.size(); ++i) {
    prefetchHeaderAhead(arrays, i);
    qvArray const* const array = arrays[i];
    qvArray const* part = array;
    if (!conforms(array, survey.model, survey.complex)) {
      joined.changed.push_back(conform(array, survey.model, survey.complex));
      part = joined.changed.back().get();
    }
    bool const kept =
        survey.allEmpty ? qvGetM(array) != 0 || qvGetN(array) != 0 : !qvIsEmpty(array);
    if (kept) joined.add(part);
  }
  return joined;
}

ArrayPtr concatenate(std::size_t along, Inputs arrays) {
  Joined joined(along);
  joined.parts.reserve(arrays.size());
  Survey const survey = arrays.empty() ? Survey{} : builtin::survey(arrays, joined);
  if (!survey.alike || survey.allEmpty) joined = conformParts(along, arrays, survey);
  std::vector<qvArray const*> const& parts = joined.parts;
  if (parts.empty()) return createLike(survey.model, Sizes{0, 0});

  Sizes const& size = joined.size.size();
  ArrayPtr result = createLike(parts.front(), size);
  if (survey.allEmpty) return result;

  // The parts take turns, once for each combination of the later subscripts.
  std::size_t const turns = countElements(Dimensions(size).subspan(along + 1));
  std::size_t to = 0;
  for (std::size_t turn = 0; turn < turns; ++turn) {
    for (std::size_t p = 0; p < parts.size(); ++p) {
      prefetchElementsAhead(parts, p);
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
