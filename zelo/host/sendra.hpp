// The host's services library: feature switches, commands, console layout and file status.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <zelo/host/qv.hpp>

#pragma GCC visibility push(default)

/// Registers a switch that the user can set and query. `changed` hears of every value that is set;
/// `function` answers a query in place of the value. Either may be null.
void svRegisterFeature(char const* name, int initialValue, void (*changed)(int value),
                       qvGateway function);
/// False for a switch that is not registered.
bool svIsFeatureEnabled(char const* name);
/// Registers a command without arguments.
void svRegisterNoArg(char const* name, int flags, void (*command)());
/// `text` in the user's language, with the same conversions.
[[gnu::format_arg(1)]] char const* svXlate(char const* text) noexcept;

/// What separates the paragraphs of a display: a line break, or nothing in the compact format.
char const* GetNewline() noexcept;
int ioGetNumWindowColumns() noexcept;
/// Prints `count` texts down `columns` columns, each through `format`, which has one %s.
void ioColumnPrint(char const* format, std::size_t count, char const* const* texts,
                   std::size_t columns);
/// The array's size as displays show it, such as "1x3". It may begin with blanks.
std::string ioSizeString(qvArray const* array);
/// The name of the variable that holds the array, or null.
char const* ioGetArrayName(qvArray const* array) noexcept;

struct ioFileStatus {
  std::uint64_t size;
};

/// Returns 0 when `path` names a file and `*status` has been filled.
int ioGetFileStatus(char const* path, ioFileStatus* status) noexcept;

#pragma GCC visibility pop
