#pragma once

#include <utility>

#include <zelo/host/qv.hpp>

namespace zelo {

/// Owns one host array, or none.
///
/// A temporary array stays temporary in a holder, which then must not outlive the array-list
/// context that the array was made in. A member or a static holds a persistent one.
class QvArrayHolder {
 public:
  QvArrayHolder() = default;
  explicit QvArrayHolder(qvArray* array) noexcept : array_(array) {}

  /// Takes `array` over and off its array list. Null gives an empty holder.
  static QvArrayHolder persistent(qvArray* array) noexcept {
    if (array) qvSetArrayScope(array, 0);
    return QvArrayHolder(array);
  }
  /// A persistent array that shares the data of `array`. Null gives an empty holder.
  static QvArrayHolder sharedCopyOf(qvArray const* array) {
    return persistent(array ? qvCreateSharedDataCopy(array) : nullptr);
  }

  QvArrayHolder(QvArrayHolder const& other) : QvArrayHolder(sharedCopyOf(other.array_)) {}
  QvArrayHolder(QvArrayHolder&& other) noexcept : array_(other.release()) {}
  QvArrayHolder& operator=(QvArrayHolder other) noexcept {
    std::swap(array_, other.array_);
    return *this;
  }
  ~QvArrayHolder() { reset(); }

  qvArray* get() const noexcept { return array_; }
  qvArray* operator->() const noexcept { return array_; }
  explicit operator bool() const noexcept { return array_ != nullptr; }

  /// The holder as the output slot of a call.
  qvArray** slot() noexcept { return &array_; }

  /// Hands the array to the caller.
  [[nodiscard]] qvArray* release() noexcept { return std::exchange(array_, nullptr); }

  void reset(qvArray* array = nullptr) noexcept {
    // Store before destroying: the old array may hold an object whose delete method reads this.
    if (qvArray* const old = std::exchange(array_, array)) qvDestroyArray(old);
  }

 private:
  qvArray* array_ = nullptr;
};

}  // namespace zelo
