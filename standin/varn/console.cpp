/*
 * Sends printed text to the standard output or, while capture is on, appends it to one string that
 * takeConsole empties. Capture and hyperlinks are plain process-wide flags.
 */
#include <cstdio>
#include <utility>

#include <standin/varn/control.hpp>
#include <zelo/host/varn.hpp>

namespace {

bool captured = false;
bool showsHyperlinks = false;

std::string& capturedText() {
  // Allocated once and never destroyed, so that text printed during static destruction still has a
  // place to go.
  static auto& text = *new std::string;
  return text;
}

}  // namespace

void varnPrintf(char const* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  if (captured) {
    capturedText() += standin::formatText(format, arguments);
  } else {
    std::vprintf(format, arguments);
  }
  va_end(arguments);
}

bool varnPrintfIsHot() noexcept { return showsHyperlinks; }

namespace standin {

bool captureConsole(bool capture) noexcept { return std::exchange(captured, capture); }

bool isConsoleCaptured() noexcept { return captured; }

std::string takeConsole() { return std::exchange(capturedText(), {}); }

void setConsoleHot(bool hot) noexcept { showsHyperlinks = hot; }

std::string formatText(char const* format, std::va_list arguments) {
  std::va_list measuring;
  // Measuring uses up a va_list, so it works on a copy and leaves `arguments` whole for the second
  // pass.
  va_copy(measuring, arguments);
  int const length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  if (length <= 0) return {};

  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

}  // namespace standin
