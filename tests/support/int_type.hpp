#pragma once

#include <cstddef>

#include <zelo/core/data_type.hpp>

namespace zelo::test {

/// The base of a test's data type whose values are ints, kept in their words and holding nothing.
struct IntType : ZELDataType {
  char const* getStorageTypeName() const override { return "int"; }
  StorageKind getStorageKind() const override { return StorageKind::Int32; }
  char const* getCategoryName() const override { return "Fundamental"; }
  int getNumberOfBits() const override { return 32; }
  bool isEqual(ZELValue a, ZELValue b) const override { return a.as<int>() == b.as<int>(); }
  int compare(ZELValue a, ZELValue b) const override { return isEqual(a, b) ? 0 : kUnordered; }
  std::size_t getSizeInBytes(ZELValue) const override { return sizeof(int); }
  ZELValue copy(ZELValue value) const override { return value; }
  void destroy(ZELValue) const override {}
};

}  // namespace zelo::test
