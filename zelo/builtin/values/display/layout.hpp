#pragma once

// The parts of a display that stand on their own.

#include <string>

#include <zelo/core/fwd.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/host/sendra.hpp>
#include <zelo/host/varn.hpp>

namespace zelo {

class ZELClassI;

/// Prints the members' names in columns, page by page. `name` labels the pages.
void displayEnumerationArray(qvArray const* objects, ZELClassI& cls, char const* name);

/// Prints the line of hyperlinks to what the class of `objects` has for `client`. `name` is their
/// variable, or empty.
void printClassLinks(ZELClient const* client, qvArray const* objects, char const* name);

/// Prints a label as an indented line.
template <class... Args>
void printLabel(Message label, Args const&... args) {
  varnPrintf("  %s\n", formatCatalogMessage(label, args...).c_str());
}

/// Ends a paragraph in the way that the user has chosen.
inline void printSpacing() { varnPrintf("%s", GetNewline()); }

/// Such as "1x3".
inline std::string sizeTextOf(qvArray const* array) {
  std::string text = ioSizeString(array);
  return text.erase(0, text.find_first_not_of(' '));
}

/// `text` as a hyperlink that runs `command` in the host.
inline std::string hyperlink(std::string const& command, std::string const& text) {
  return "<a href=\"velkor:" + command + "\">" + text + "</a>";
}

}  // namespace zelo
