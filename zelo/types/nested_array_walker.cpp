/*
 * Visits the leaves of nested containers with an explicit stack of levels, each holding a
 * container and its next slot. After next() has returned a leaf, unsharePath and unshareLeaf can
 * replace the shared arrays on the way to it, from the root inwards. The root may change in doing
 * so, so a caller that writes must take root() afterwards.
 */
#include <algorithm>
#include <utility>

#include <zelo/core/object_array.hpp>
#include <zelo/host/drosk/function_handle.hpp>
#include <zelo/types/nested_array_walker.hpp>

namespace zelo {
namespace {

// A 2-by-3 struct array with 4 fields has 24 slots, a 2-by-3 cell 6.
std::size_t slotCount(qvArray const* container) {
  std::size_t const slotsPerElement = qvIsCell(container) ? 1 : qvGetNumberOfFields(container);
  return qvGetNumberOfElements(container) * slotsPerElement;
}

}  // namespace

qvArray* NestedArrayWalker::next() {
  qvArray* array = std::exchange(started_, true) ? nullptr : root_;
  // A null array means "take the next slot", so empty slots are skipped and a null root ends the
  // walk at once.
  while (!array || isContainer(array)) {
    if (array) levels_.push_back({array, 0, slotCount(array)});
    while (!levels_.empty() && levels_.back().next == levels_.back().count) levels_.pop_back();
    if (levels_.empty()) return nullptr;

    // A level pushed later at a depth that was left is a different container and has to be
    // unshared anew.
    unsharedLevels_ = std::min(unsharedLevels_, levels_.size());
    Level& level = levels_.back();
    array = qvGetCell_730(level.container, level.next++);
  }
  return array;
}

qvArray* NestedArrayWalker::unsharePath() {
  // Unsharing a container gives it new headers in its slots, so each level is read afresh.
  for (; unsharedLevels_ < levels_.size(); ++unsharedLevels_) {
    qvArray* const container = qvUnshareShallowEx(arrayAt(unsharedLevels_));
    storeAt(unsharedLevels_, container);
    levels_[unsharedLevels_].container = container;
  }
  return arrayAt(levels_.size());
}

qvArray* NestedArrayWalker::unshareLeaf() {
  qvArray* const leaf = qvUnshareEx(unsharePath());
  storeAt(levels_.size(), leaf);
  return leaf;
}

qvArray* NestedArrayWalker::arrayAt(std::size_t depth) const {
  if (depth == 0) return root_;
  Level const& level = levels_[depth - 1];
  // `next` already points past the current slot.
  return qvGetCell_730(level.container, level.next - 1);
}

void NestedArrayWalker::storeAt(std::size_t depth, qvArray* array) {
  if (depth == 0) {
    root_ = array;
  } else if (array != arrayAt(depth)) {
    Level const& level = levels_[depth - 1];
    qvSetCell_730(level.container, level.next - 1, array);
  }
}

std::vector<ZELInterface*> objectsInside(qvArray const* value) {
  std::vector<ZELInterface*> objects;
  NestedArrayWalker walker(const_cast<qvArray*>(value));
  while (qvArray const* const leaf = walker.next()) {
    for (ZELInterfacePtr const& element : objectElements(leaf)) {
      if (element) objects.push_back(element);
    }
    if (leaf->get_class_id() == kQvFunctionHandle && !qvIsEmpty(leaf)) {
      void* const workspace = droGetFunctionHandleWSObj(leaf);
      if (workspace) objects.push_back(static_cast<ZELInterface*>(workspace));
    }
  }
  return objects;
}

}  // namespace zelo
