#pragma once

#include <vector>

#include <zelo/core/enumeration.hpp>
#include <zelo/core/interface.hpp>

namespace zelo {

/// The walks over linked objects. None climbs above the parent of its start, but DepthOnly.
enum class IteratorType {
  DepthFirst = 0,    ///< The start, its following siblings and their descendants, in pre-order.
  DepthOnly = 1,     ///< The start and its chain of first children, or backward of parents.
  BreadthFirst = 2,  ///< What DepthFirst yields, level by level.
  BreadthOnly = 3,   ///< The start and its following siblings, or backward its preceding ones.
};

enum class IteratorDirection { Forward = 0, Backward = 1 };

/// A sequence of objects that can be read once, by hand or with a range-based `for`. Copies share
/// their position.
class ZELO_API ZELIterator : public HostAllocated {
 public:
  ZELIterator() = default;
  /// Takes `cursor` over; null gives an empty iterator.
  explicit ZELIterator(EnumerationUtil<ZELInterface*>* cursor) noexcept : elements_(cursor) {}
  /// A walk from `start`; empty for null. It reads the links one step ahead, and keeps the current
  /// and the next object alive, so the current one may be unlinked or destroyed.
  ZELIterator(ZELInterface* start, IteratorType type,
              IteratorDirection direction = IteratorDirection::Forward);

  bool hasMoreElements() const { return elements_.hasMoreElements(); }
  /// Raises ENoElements on an empty iterator.
  ZELInterfacePtr nextElement() const { return elements_.nextElement(); }

  auto begin() const { return detail::DrainingIterator<ZELIterator const, ZELInterfacePtr>(*this); }
  std::default_sentinel_t end() const { return {}; }

 private:
  Enumeration<ZELInterface*> elements_;
};

/// The children of `parent` in order; none for null.
ZELIterator childrenOf(ZELInterface const* parent);

/// An iterator over `objects` as they are now, which it keeps alive.
ZELIterator enumerate(std::vector<ZELInterfacePtr> objects);

/// What is left of `iterator`, for a loop whose body may change what is being walked.
std::vector<ZELInterfacePtr> collect(ZELIterator const& iterator);

}  // namespace zelo
