#pragma once

// The host's value types as classes, so that a user's class can derive from `double`.
//
// An object of such a subclass is one object that wraps a whole array: a subclass of double that
// holds [10 20 30] is a 1-by-1 object array, whose `size` method answers [1 3]. The methods of the
// value class unwrap their arguments, call the host's function of their own name, and wrap the
// result again where it should keep the class.

#include <cstddef>
#include <span>

#include <zelo/builtin/values/value_classes/data_array.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/markers.hpp>

namespace zelo {

/// The base of the fifteen value classes. The dispatcher knows their types already.
class BuiltinValueClassInfo : public BuiltinClassInfo, public NoDispatcherClassInfo {
 public:
  BuiltinValueClassInfo(char const* name, qvClassID classID, bool isSealed);

  /// Null for null, and for a class of another kind.
  static BuiltinValueClassInfo const* of(ZELClass const* cls);

  qvClassID classID() const { return classID_; }

  /// New plain arrays of the type, which the caller owns: 0-by-0, or of a size that has a zero.
  qvArray* createEmptyArray() const;
  qvArray* createEmptyArray(std::span<std::size_t const> dimensions) const;

  /// Whether `array` is an object array of this class or of a subclass. False for null.
  bool isInstance(qvArray const* array) const;
  /// Whether an object of the class may wrap `array`: null, an array of numbers, logicals or
  /// characters, or for a class of containers or function handles an array of its own kind.
  bool canStandFor(qvArray const* array) const;

  /// The array that `object` wraps, which stays its own; an empty one if it was never given any.
  /// Null if `object` is null or has no data of this class.
  qvArray const* findData(ZELInterface const* object) const;
  /// The same for the first object of `objects`. These two raise VELKOR:class:MissingObject.
  qvArray const* getData(qvArray const* objects) const;
  /// Changes the first object of `objects` in place. `value` stays the caller's.
  void setData(qvArray* objects, qvArray const* value) const;
  /// The plain array that `instance` (isInstance) stands for, as a new array of the caller's: an
  /// empty one of its size if it has no elements, else a shared copy of what its object wraps.
  QvArrayHolder plainArrayOf(qvArray const* instance) const;

  void* createInstanceData(ZELInterface*) override { return new DataArray(*this); }
  void destroyInstanceData(ZELInterface*, void* data) override {
    delete static_cast<DataArray*>(data);
  }

 private:
  DataArray* findBlock(ZELInterface const* object) const;

  ZELNameID className_;
  qvClassID classID_;
};

/// The classes with the full set of methods: all but function_handle.
class NumericBuiltinClassInfo : public BuiltinValueClassInfo {
 public:
  using BuiltinValueClassInfo::BuiltinValueClassInfo;

  void populateClass(ZELClass* cls, ZELClient const* client) override;
};

class FunctionHandleBuiltinClassInfo final : public BuiltinValueClassInfo {
 public:
  FunctionHandleBuiltinClassInfo()
      : BuiltinValueClassInfo("function_handle", kQvFunctionHandle, /*isSealed=*/true) {}

  void populateClass(ZELClass* cls, ZELClient const* client) override;
};

inline std::span<std::size_t const> dimensionsOf(qvArray const* array) {
  return {array->get_dimensions(), qvGetNumberOfDimensions(array)};
}

}  // namespace zelo
