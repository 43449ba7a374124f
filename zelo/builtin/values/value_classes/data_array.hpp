#pragma once

#include <zelo/core/array_holder.hpp>
#include <zelo/core/memory.hpp>

namespace zelo {

class BuiltinValueClassInfo;

/// What a value class keeps in each object of a subclass: the array that the object stands for.
class DataArray : public HostAllocated {
 public:
  /// The class outlives the block, since each object keeps its class.
  explicit DataArray(BuiltinValueClassInfo const& valueClass) : valueClass_(valueClass) {}

  /// Null until it is set. The array stays the block's own.
  qvArray* get() const { return array_.get(); }
  /// Keeps a shared copy of `value`, which may be null or the array held so far. Raises for an
  /// array that the class cannot stand for (BuiltinValueClassInfo::canStandFor).
  void set(qvArray const* value);

 private:
  BuiltinValueClassInfo const& valueClass_;
  QvArrayHolder array_;
};

}  // namespace zelo
