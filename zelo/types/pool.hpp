#pragma once

// A pool interns tuples of typed values, so that equal tuples exist once. A tuple never changes
// under a handle that shares it: writing through a handle moves that handle to another tuple.

#include <cstddef>
#include <memory>

#include <zelo/core/data_type.hpp>

namespace zelo {

class PoolElement;

/// A counted handle to a tuple, or null. The tuple leaves its pool with its last handle.
class ZELO_API PoolElementPtr {
 public:
  PoolElementPtr() = default;
  explicit PoolElementPtr(PoolElement* element);

  void reset(PoolElement* element) { *this = PoolElementPtr(element); }
  PoolElement* operator->() const { return element_.get(); }
  bool operator==(PoolElementPtr const&) const = default;

  /// The value at `index`, which stays the tuple's own; 0 for a null handle.
  /// Raises VELKOR:class:PoolInvalidIndex.
  ZELValue getProperty(std::size_t index) const;

 private:
  std::shared_ptr<PoolElement> element_;
};

class ZELO_API Pool {
 public:
  virtual ~Pool() = default;

  /// The tuple that equals `values`, which are copied if it is new.
  /// Raises VELKOR:class:PoolSizeMismatch.
  virtual PoolElementPtr getElement(ZELValue const* values, std::size_t count) = 0;
  /// Moves `handle`, which holds a tuple of this pool, to the one that has `value` at `index` and
  /// is otherwise the same. Raises VELKOR:class:PoolInvalidIndex.
  virtual void setProperty(PoolElementPtr& handle, ZELValue value, std::size_t index) = 0;
};

/// A counted handle to a pool, or null.
class ZELO_API PoolPtr {
 public:
  PoolPtr() = default;
  /// A new pool of tuples with these `count` types.
  PoolPtr(ZELDataTypePtr const* types, std::size_t count);

  Pool* operator->() const { return pool_.get(); }
  bool isNull() const { return !pool_; }

 private:
  std::shared_ptr<Pool> pool_;
};

}  // namespace zelo
