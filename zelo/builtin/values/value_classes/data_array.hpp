#pragma once

#include <zelo/core/array_holder.hpp>
#include <zelo/core/memory.hpp>

namespace zelo {

/// What a value class keeps in each object of a subclass: the array that the object stands for.
class DataArray : public HostAllocated {
 public:
  /// Null until it is set. The array stays the block's own.
  qvArray* get() const { return array_.get(); }
  /// Keeps a shared copy of `value`, which may be null or the array held so far.
  void set(qvArray const* value) { array_ = QvArrayHolder::sharedCopyOf(value); }

 private:
  QvArrayHolder array_;
};

}  // namespace zelo
