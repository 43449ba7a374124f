#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include <zelo/core/memory.hpp>
#include <zelo/core/text.hpp>

namespace zelo {

/// Immutable, reference-counted text in one word. Copies share their characters.
///
/// The null string is not the empty string (it converts to a null pointer), but the two compare
/// equal. Whatever makes new text raises VELKOR:class:OutOfMemory.
class ZELO_API ZELString : public HostAllocated {
 public:
  ZELString() = default;
  /// A null `text` gives the null string.
  ZELString(char const* text);
  explicit ZELString(std::string_view text);
  /// The characters from `begin` up to `end` or the first zero. The range must lie in `text`.
  ZELString(char const* text, std::size_t begin, std::size_t end);
  /// Both texts, with `separator` between them unless one is empty. Null if both are null.
  ZELString(ZELString const& first, ZELString const& second, char separator);

  ZELString(ZELString const& other) noexcept : block_(other.block_) {
    if (block_) ++block_->references;
  }
  ZELString(ZELString&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  ZELString& operator=(ZELString other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~ZELString() {
    if (block_ && --block_->references == 0) varnFree(block_);
  }

  /// The text; null for the null string.
  operator char const*() const noexcept { return block_ ? block_->text : nullptr; }
  /// The text; empty for the null string.
  char const* c_str() const noexcept { return block_ ? block_->text : ""; }
  std::string_view view() const noexcept { return c_str(); }
  bool isEmpty() const noexcept { return *c_str() == '\0'; }

  /// Lowers the case of this string. Its copies keep the text that they had.
  void lowerCase();

  friend bool operator==(ZELString const& a, ZELString const& b) noexcept {
    return compareText(a, b) == 0;
  }
  friend bool operator==(ZELString const& a, char const* b) noexcept {
    return compareText(a, b) == 0;
  }

 private:
  /// The characters follow the block in the same allocation.
  struct Block {
    std::uint32_t references;
    char* text;
  };

  /// Makes this null string a terminated one of `length` characters, which the caller writes.
  char* allocate(std::size_t length);

  Block* block_ = nullptr;
};

}  // namespace zelo
