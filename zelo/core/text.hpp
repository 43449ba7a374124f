#pragma once

// Comparisons of C strings. Null reads as the empty text, and only ASCII letters have a case.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zelo {

constexpr char const* orEmpty(char const* text) { return text ? text : ""; }

constexpr char foldCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline int compareText(char const* a, char const* b) { return std::strcmp(orEmpty(a), orEmpty(b)); }

/// Compares at most `count` characters.
inline int compareTextN(char const* a, char const* b, std::size_t count) {
  return std::strncmp(orEmpty(a), orEmpty(b), count);
}

/// Compares at most `count` characters, ignoring their case.
int compareTextNoCase(char const* a, char const* b, std::size_t count = SIZE_MAX);

}  // namespace zelo
