#pragma once

// The types whose values are single numbers or C strings, held in the ZELValue itself.

#include <bit>
#include <type_traits>

#include <zelo/core/type_capabilities.hpp>

namespace zelo {

/// A type whose values are numbers held in the ZELValue itself: a value holds nothing, so letting
/// go of one needs neither its type nor a call.
class NumberDataType : public ZELDataType {};

/// The type of the machine type `T`.
template <class T>
class FundamentalDataType : public NumberDataType {
 public:
  FundamentalDataType(char const* name, char const* storageName)
      : name_(name), storageName_(storageName) {}

  char const* getStorageTypeName() const override { return storageName_; }
  char const* getName() const override { return name_; }
  char const* getCategoryName() const override { return "Fundamental"; }
  int getNumberOfBits() const override { return 8 * sizeof(T); }
  std::size_t getSizeInBytes(ZELValue) const override { return sizeof(T); }

  StorageKind getStorageKind() const override {
    using enum StorageKind;
    if (std::is_same_v<T, bool>) return Bool;
    if (std::is_floating_point_v<T>) return sizeof(T) == sizeof(float) ? Float : Double;
    constexpr StorageKind kByWidth[] = {Int8, Int16, Int32, Int64};
    return kByWidth[std::countr_zero(sizeof(T))];
  }

  ZELVelFormat getVelFormat() const override {
    return std::is_integral_v<T> && sizeof(T) <= 4 ? ZELVelFormat::Integer : ZELVelFormat::Array;
  }

  bool isEqual(ZELValue a, ZELValue b) const override { return a.as<T>() == b.as<T>(); }
  /// 1 if either is NaN.
  int compare(ZELValue a, ZELValue b) const override {
    if (isEqual(a, b)) return 0;
    return a.as<T>() < b.as<T>() ? -1 : 1;
  }

  ZELValue copy(ZELValue value) const override { return value; }
  void destroy(ZELValue) const override {}

 private:
  char const* name_;
  char const* storageName_;
};

template <class T>
class FloatingDataType final : public FundamentalDataType<T>, public CompareEqualNans {
 public:
  using FundamentalDataType<T>::FundamentalDataType;

  bool isEqualWithEqualNans(ZELValue a, ZELValue b) const override {
    return this->isEqual(a, b) || (qvIsNaN(a.as<double>()) && qvIsNaN(b.as<double>()));
  }
};

/// "string": a text from the host's allocator. Null is a value too, and reads as empty.
class StringType final : public ZELDataType,
                         public RegexpComparison,
                         public CaseInsensitiveComparison {
 public:
  char const* getStorageTypeName() const override { return "char *"; }
  char const* getName() const override { return "string"; }
  StorageKind getStorageKind() const override { return StorageKind::Pointer; }
  char const* getCategoryName() const override { return "Fundamental"; }
  int getNumberOfBits() const override { return 0; }
  std::size_t getSizeInBytes(ZELValue value) const override { return varnStrlen(text(value)) + 1; }

  bool isEqual(ZELValue a, ZELValue b) const override { return compareText(text(a), text(b)) == 0; }
  int compare(ZELValue a, ZELValue b) const override { return isEqual(a, b) ? 0 : kUnordered; }
  bool isEqualIgnoreCase(ZELValue a, ZELValue b) const override {
    return compareTextNoCase(text(a), text(b)) == 0;
  }
  bool regexpMatch(ZELValue value, ZELValue pattern) const override {
    return varnRegexp(text(value), text(pattern));
  }

  ZELValue copy(ZELValue value) const override {
    if (!value.as<char const*>()) return {};
    char* const duplicate = varnStrdup(text(value));
    if (!duplicate) raiseOutOfMemory();
    return duplicate;
  }
  void destroy(ZELValue value) const override { varnFree(value.as<char*>()); }

 private:
  static char const* text(ZELValue value) { return orEmpty(value.as<char const*>()); }
};

}  // namespace zelo
