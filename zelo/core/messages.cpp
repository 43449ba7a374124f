#include <zelo/core/catalog.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/host/qv.hpp>

namespace zelo::detail {

std::string formatMessage(int number, ...) {
  std::va_list arguments;
  va_start(arguments, number);
  ScopeExit const end([&] { va_end(arguments); });
  return formatMessageList(number, arguments);
}

// A finished text is never itself a format: a name or a path in it may hold a percent sign.

void warnText(char const* id, std::string const& text) {
  qvWarningMsgIdAndTxt(id, "%s", text.c_str());
}

void raiseText(char const* id, std::string const& text) {
  qvErrMsgIdAndTxt(id, "%s", text.c_str());
}

void printText(std::string const& text) { varnPrintf("%s", text.c_str()); }

}  // namespace zelo::detail
