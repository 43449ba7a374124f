#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include <zelo/core/literal.hpp>
#include <zelo/core/string.hpp>

namespace zelo {

namespace detail {

struct NameEntry : HostAllocated {
  ZELString name;
  std::int64_t references = 0;
};

}  // namespace detail

/// An interned name in one word: two handles are equal exactly when their texts are. A name
/// stays in the dictionary as long as it has a handle. Entering a new one raises
/// VELKOR:class:OutOfMemory when memory is exhausted.
///
/// Interning the first name starts the whole system, so a ZELNameID must not be initialised from
/// text at namespace scope or as a function's static. Use knownName for those.
class ZELO_API ZELNameID {
 public:
  ZELNameID() = default;
  /// A null or empty `text` gives the null name.
  ZELNameID(char const* text);
  ZELNameID(ZELString const& text) : ZELNameID(static_cast<char const*>(text)) {}
  /// The characters from `begin` up to `end`. An empty range gives a name that is not null.
  ZELNameID(char const* text, std::size_t begin, std::size_t end);
  /// Another handle to the name whose value() is `value`; that name must still be held.
  ///
  /// Explicit, unlike the conversion back: an implicit one would make a call with 0 for a
  /// ZELNameID ambiguous between a text and a handle value, and would let any integer pass for a
  /// name.
  explicit ZELNameID(std::int64_t value) noexcept
      : ZELNameID(reinterpret_cast<detail::NameEntry*>(value), Share{}) {}

  ZELNameID(ZELNameID const& other) noexcept : ZELNameID(other.entry_, Share{}) {}
  ZELNameID(ZELNameID&& other) noexcept : entry_(std::exchange(other.entry_, nullptr)) {}
  ZELNameID& operator=(ZELNameID other) noexcept {
    std::swap(entry_, other.entry_);
    return *this;
  }
  /// As the constructor from a handle value. The new name is counted before the old one is let
  /// go, so a name may be given its own value.
  ZELNameID& operator=(std::int64_t value) noexcept { return *this = ZELNameID(value); }
  ~ZELNameID() {
    if (entry_ && --entry_->references == 0) forget(entry_);
  }

  bool isNULL() const noexcept { return entry_ == nullptr; }

  /// A number that stands for the name while it is held; 0 for the null name. Since a name also
  /// converts to a number, compare it with the null name by isNULL: `name == 0` is ambiguous.
  std::int64_t value() const noexcept { return reinterpret_cast<std::int64_t>(entry_); }
  operator std::int64_t() const noexcept { return value(); }

  /// The text; the null string for the null name.
  operator ZELString() const noexcept { return entry_ ? entry_->name : ZELString(); }
  /// The text, valid while the name is held; empty for the null name.
  char const* c_str() const noexcept { return entry_ ? entry_->name.c_str() : ""; }
  std::string_view view() const noexcept { return c_str(); }

  friend bool operator==(ZELNameID const& a, ZELNameID const& b) noexcept {
    return a.entry_ == b.entry_;
  }

 private:
  friend class ZELDictionary;
  struct Share {};

  ZELNameID(detail::NameEntry* entry, Share) noexcept : entry_(entry) {
    if (entry_) ++entry_->references;
  }
  static void forget(detail::NameEntry* entry) noexcept;

  detail::NameEntry* entry_ = nullptr;
};

/// The process-wide dictionary of names. Its first use starts the system.
class ZELO_API ZELDictionary {
 public:
  /// Finds the name or enters it, as the constructors of ZELNameID do.
  static ZELNameID getNameID(char const* text);
  static ZELNameID getNameID(char const* text, std::size_t begin, std::size_t end);

  /// The name if somebody holds it, else the null name. Enters nothing.
  static ZELNameID queryNameID(char const* text);
  static ZELNameID queryNameID(char const* text, std::size_t begin, std::size_t end);

  static ZELString getString(ZELNameID const& name) { return name; }

  /// A handle that lasts as long as the process. Each call makes one; knownName calls it once.
  static ZELNameID const& getPermanentNameID(char const* text);

 private:
  static ZELNameID intern(char const* text);
};

/// The name of a literal, interned on first use and kept for good.
template <Literal name>
ZELNameID const& knownName() {
  // No guarded static: interning may start the system, which may come back here.
  static ZELNameID const* interned = nullptr;
  if (!interned) [[unlikely]] {
    interned = &ZELDictionary::getPermanentNameID(name.text);
  }
  return *interned;
}

/// Accepts other names for packages, classes and members, and ignores them: there are no aliases.
class ZELO_API ZELAlias {
 public:
  static void package(ZELNameID const& name, ZELNameID const& alias);
  static void cls(ZELNameID const& name, ZELNameID const& alias);
  static void prop(ZELNameID const& className, ZELNameID const& name, ZELNameID const& alias);
  static void method(ZELNameID const& className, ZELNameID const& name, ZELNameID const& alias);
  static void event(ZELNameID const& className, ZELNameID const& name, ZELNameID const& alias);
};

}  // namespace zelo

template <>
struct std::hash<zelo::ZELNameID> {
  std::size_t operator()(zelo::ZELNameID const& name) const noexcept {
    return static_cast<std::size_t>(name.value());
  }
};
