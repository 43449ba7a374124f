#pragma once

// Every text that a user can see comes from one catalogue, messages.def, which the host's message
// service formats in the user's language. A formatted text is cut to 4095 bytes.

#include <string>
#include <type_traits>

namespace zelo {

inline constexpr int kMessageFacility = 0x33;

/// The keys of the catalogue. A key's value is its message number.
enum class Message : int {
  kBeforeFirst = kMessageFacility << 16,
#define ZELO_MESSAGE(key, text) key,
#include <zelo/core/messages.def>
#undef ZELO_MESSAGE
};

namespace detail {

/// The form in which a value passes through `...`: an int for %d, a non-null text for %s.
template <class T>
auto messageArgument(T const& value) {
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return static_cast<int>(value);
  } else if constexpr (requires { value.c_str(); }) {
    return value.c_str();
  } else {
    char const* const text = value;
    return text ? text : "";
  }
}

std::string formatMessage(int number, ...);

void warnText(char const* id, std::string const& text);
[[noreturn]] void raiseText(char const* id, std::string const& text);
void printText(std::string const& text);

}  // namespace detail

/// The text of `message`. Its arguments may be integers, C strings (null reads as empty),
/// std::strings, ZELStrings and ZELNameIDs; so may those of the functions below.
template <class... Args>
std::string formatCatalogMessage(Message message, Args const&... args) {
  return detail::formatMessage(static_cast<int>(message), detail::messageArgument(args)...);
}

/// Raises `message` through the host. What arrives is an IUserException, not a ZELMsgException.
template <class... Args>
[[noreturn]] void raiseMessageError(char const* id, Message message, Args const&... args) {
  detail::raiseText(id, formatCatalogMessage(message, args...));
}

template <class... Args>
void issueMessageWarning(char const* id, Message message, Args const&... args) {
  detail::warnText(id, formatCatalogMessage(message, args...));
}

/// Prints `message` on the host's console.
template <class... Args>
void printCatalogMessage(Message message, Args const&... args) {
  detail::printText(formatCatalogMessage(message, args...));
}

}  // namespace zelo
