// Console layout and file status.

#include <algorithm>
#include <sys/stat.h>

#include <standin/sendra/control.hpp>
#include <zelo/host/sendra.hpp>

namespace {

int consoleWidth = standin::kDefaultConsoleWidth;
bool compactFormat = false;

}  // namespace

char const* svXlate(char const* text) noexcept { return text; }

char const* GetNewline() noexcept { return compactFormat ? "" : "\n"; }

int ioGetNumWindowColumns() noexcept { return consoleWidth; }

void ioColumnPrint(char const* format, std::size_t count, char const* const* texts,
                   std::size_t columns) {
  columns = std::max<std::size_t>(columns, 1);
  std::size_t const rows = (count + columns - 1) / columns;
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t i = row; i < count; i += rows) varnPrintf(format, texts[i]);
    varnPrintf("\n");
  }
}

std::string ioSizeString(qvArray const* array) {
  std::string text = std::to_string(array->dimensions[0]);
  for (std::size_t i = 1; i < array->dimension_count; ++i) {
    text += 'x';
    text += std::to_string(array->dimensions[i]);
  }
  return text;
}

char const* ioGetArrayName(qvArray const* array) noexcept { return array->variable_name; }

int ioGetFileStatus(char const* path, ioFileStatus* status) noexcept {
  struct stat file {};
  if (!path || stat(path, &file) != 0 || !S_ISREG(file.st_mode)) return -1;
  status->size = static_cast<std::uint64_t>(file.st_size);
  return 0;
}

namespace standin {

void setConsoleWidth(int columns) noexcept { consoleWidth = columns; }

void setCompactFormat(bool compact) noexcept { compactFormat = compact; }

}  // namespace standin
