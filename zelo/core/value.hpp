#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <zelo/core/memory.hpp>

namespace zelo {

/// What fits a ZELValue.
template <class T>
concept WordValue = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>;

/// One untagged word that holds a number or a pointer. The data type that goes with it says which,
/// and owns whatever it points to. Integers are widened to 64 bits, and a float to a double.
class ZELO_API ZELValue : public HostAllocated {
 public:
  constexpr ZELValue() = default;
  constexpr ZELValue(std::nullptr_t) noexcept {}

  template <WordValue T>
  ZELValue(T value) noexcept {
    if constexpr (std::is_pointer_v<T>) {
      word_ = reinterpret_cast<std::uintptr_t>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
      word_ = std::bit_cast<std::uint64_t>(static_cast<double>(value));
    } else {
      word_ = static_cast<std::uint64_t>(value);
    }
  }

  /// The word read as a `T`: an integer takes its low bits, and bool says whether any bit is set.
  template <WordValue T>
  T as() const noexcept {
    if constexpr (std::is_pointer_v<T>) {
      return reinterpret_cast<T>(word_);
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(std::bit_cast<double>(word_));
    } else {
      return static_cast<T>(word_);
    }
  }

  template <WordValue T>
  explicit operator T() const noexcept {
    return as<T>();
  }
  void* operator*() const noexcept { return as<void*>(); }

 private:
  std::uint64_t word_ = 0;
};

static_assert(sizeof(ZELValue) == sizeof(void*), "A value travels in a method's argument slots.");

}  // namespace zelo
