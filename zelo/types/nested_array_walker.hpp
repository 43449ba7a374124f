#pragma once

#include <cstddef>
#include <vector>

#include <zelo/core/fwd.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Whether `array` is a cell, a struct or an old-style object, whose data are slots for arrays.
inline bool isContainer(qvArray const* array) {
  return qvIsCell(array) || qvIsStruct(array) || array->get_class_id() == kQvObject;
}

/// Walks the leaves of a value, the arrays in it that are no containers, depth first and without
/// recursion. It can also give a leaf data of its own, so that the leaf can be written to.
class NestedArrayWalker {
 public:
  /// `root` may be null, and stays the caller's.
  explicit NestedArrayWalker(qvArray* root) : root_(root) {}

  /// The next leaf; null at the end.
  qvArray* next();

  /// Unshares the containers around the current leaf, and returns what then stands in its place.
  qvArray* unsharePath();
  /// Unshares the current leaf as well, and returns it.
  qvArray* unshareLeaf();

  /// Another array than at the start if the root's header had further holders and was unshared.
  qvArray* root() const { return root_; }

 private:
  struct Level {
    qvArray* container;
    std::size_t next;
    std::size_t count;
  };

  /// The array inside the first `depth` levels: the root, or the current slot of the last.
  qvArray* arrayAt(std::size_t depth) const;
  void storeAt(std::size_t depth, qvArray* array);

  qvArray* root_;
  bool started_ = false;
  std::vector<Level> levels_;
  std::size_t unsharedLevels_ = 0;  ///< The outer levels whose containers are unshared already.
};

/// The objects that `value` holds, as often as they occur; those of function handles too.
std::vector<ZELInterface*> objectsInside(qvArray const* value);

}  // namespace zelo
