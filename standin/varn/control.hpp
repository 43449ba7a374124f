// What a test can see and steer in the stand-in's utility library.

#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace standin {

/// Makes the `n`-th allocation from now fail (1 is the next), once. 0 calls it off.
void failAllocation(std::size_t n) noexcept;
/// Whether the allocation that failAllocation chose is still to come.
bool isAllocationFailurePending() noexcept;
/// The blocks that are allocated now, arrays included.
std::size_t liveBlockCount() noexcept;

/// While the console is captured nothing reaches the standard output. Returns the previous state.
bool captureConsole(bool capture) noexcept;
bool isConsoleCaptured() noexcept;
/// What was printed into the captured console since the last call.
std::string takeConsole();
/// Whether the console shows hyperlinks; it starts without.
void setConsoleHot(bool hot) noexcept;

/// A language code such as "ja". Messages without a text in that language come in English.
void setMessageLanguage(std::string language);

/// What vprintf would print.
[[gnu::format(printf, 1, 0)]] std::string formatText(char const* format, std::va_list arguments);

}  // namespace standin
