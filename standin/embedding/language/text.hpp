// Taking lines and expressions apart. "Top level" means outside all quotes and brackets.

#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace standin {

inline constexpr std::size_t kNotFound = std::string_view::npos;

std::string_view trim(std::string_view text);

/// Whether every quote and bracket is closed.
bool isBalanced(std::string_view text);

/// The first of `characters` at top level; a bracket counts as outside itself.
std::size_t findTopLevel(std::string_view text, std::string_view characters);

/// The trimmed pieces between the top-level `separators`; none for a blank text.
std::vector<std::string_view> split(std::string_view text, std::string_view separators);

/// Whether the whole text is one pair of brackets, `open` to `close`, and their contents.
bool isEnclosed(std::string_view text, char open, char close);

/// The text without its first and last character.
inline std::string_view inside(std::string_view text) { return text.substr(1, text.size() - 2); }

/// Whether the text is one or more identifiers, joined by dots.
bool isName(std::string_view text);

}  // namespace standin
