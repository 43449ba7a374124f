#include <algorithm>
#include <cstddef>
#include <string>

#include <zelo/builtin/values/display/layout.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

constexpr int kWidestLine = 360;
constexpr int kMargins = 5;
/// Blanks before each name.
constexpr std::size_t kGap = 4;
/// A page label that has grown beyond this takes no further index.
constexpr std::size_t kLongestPageLabel = 484;

/// The first two dimensions of what `objects` stand for, from the element `start` on. The names are
/// looked up in the objects rather than in the numbers that they wrap, which only the objects'
/// class makes members.
struct Page {
  qvArray const* objects;
  std::size_t start;
  std::size_t rows;
  std::size_t columns;
};

std::size_t fieldsPerLine(std::size_t nameWidth) {
  auto const room = static_cast<std::size_t>(
      std::clamp(ioGetNumWindowColumns(), kMargins, kWidestLine) - kMargins);
  // The last name of a line needs no gap behind it.
  return std::max<std::size_t>((room + kGap) / (nameWidth + kGap), 1);
}

void printRow(Page const& page, ZELClassI& cls, std::size_t row, std::size_t firstColumn,
              std::size_t endColumn) {
  std::size_t const nameWidth = cls.longestEnumerationNameLength();
  std::string line;
  for (std::size_t column = firstColumn; column < endColumn; ++column) {
    line.resize((column - firstColumn) * (nameWidth + kGap) + kGap, ' ');
    std::size_t const end = line.size() + nameWidth;
    line += cls.getEnumerationNameString(page.objects, page.start + column * page.rows + row);
    if (line.size() < end) line.resize(end, ' ');
  }
  varnPrintf("%s\n", line.c_str());
}

void printEnumerationPage(Page const& page, ZELClassI& cls) {
  std::size_t const perLine = fieldsPerLine(cls.longestEnumerationNameLength());
  for (std::size_t first = 0; first < page.columns; first += perLine) {
    std::size_t const end = std::min(first + perLine, page.columns);
    if (page.columns > perLine) {
      if (first + 1 == page.columns) {
        printLabel(Message::DISPLAY_ONE_COLUMN_ENUMERATION_HEADER, page.columns);
      } else {
        printLabel(Message::DISPLAY_TWO_COLUMN_ENUMERATION_HEADER, first + 1, end);
      }
      printSpacing();
    }
    for (std::size_t row = 0; row < page.rows; ++row) printRow(page, cls, row, first, end);
    printSpacing();
  }
}

/// Such as "x(:,:,2,1) =", for the page that is number `page` in the order of storage.
std::string pageLabel(qvArray const* data, std::size_t page, char const* name) {
  std::string label = std::string(name) + "(:,:";
  for (std::size_t d = 2; d < qvGetNumberOfDimensions(data); ++d) {
    std::size_t const extent = data->get_dimensions()[d];
    label += "," + std::to_string(page % extent + 1);
    page /= extent;
    if (label.size() > kLongestPageLabel) return label + ",...) =";
  }
  return label + ") =";
}

}  // namespace

void displayEnumerationArray(qvArray const* objects, ZELClassI& cls, char const* name) {
  qvArray const* const data = omGetUnderlyingArray(objects);
  if (qvIsEmpty(data)) {
    printLabel(Message::DISPLAY_EMPTY_ENUMERATION_LABEL, sizeTextOf(data),
               cls.getUnqualifiedName());
    return printSpacing();
  }

  Page page{objects, 0, data->get_dimensions()[0], data->get_dimensions()[1]};
  if (qvGetNumberOfDimensions(data) == 2) return printEnumerationPage(page, cls);

  printSpacing();
  for (std::size_t number = 0; page.start < qvGetNumberOfElements(data); ++number) {
    varnPrintf("%s\n%s", pageLabel(data, number, name).c_str(), GetNewline());
    printEnumerationPage(page, cls);
    page.start += page.rows * page.columns;
  }
}

}  // namespace zelo
