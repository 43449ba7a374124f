// disp and display of plain values.
//
// A scalar struct shows one line "    name: summary" for each field, with the names aligned at the
// right. A matrix shows each row with four blanks before each element, and a text shows as it is.
// A summary is 5, 'text', [1 2 3], [], @name or [2x2 class]: it never looks into an object.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <standin/embedding/builtins/functions.hpp>
#include <zelo/host/sendra.hpp>

namespace standin::builtin {
namespace {

constexpr std::size_t kLongestRowInSummary = 10;

std::string numberText(qvArray const* array, std::size_t index) {
  char text[64];
  bool const isFloat = array->class_id == kQvDouble || array->class_id == kQvSingle;
  std::snprintf(text, sizeof text, array->is_complex ? "%.*Lg%+Lgi" : "%.*Lg", isFloat ? 6 : 20,
                numberAt(array, index), numberAt(array, index, Part::kImaginary));
  return text;
}

std::string summary(qvArray const* array) {
  bool const isRow = array->dimension_count == 2 && qvGetM(array) == 1;
  if (qvIsChar(array) && (isRow || qvIsEmpty(array))) return "'" + qvArrayToStdString(array) + "'";
  if (array->class_id == kQvFunctionHandle)
    return std::string("@") + qvGetFunctionHandleName(array);
  if (holdsNumbers(array) && qvIsEmpty(array)) return "[]";
  if (!holdsNumbers(array) || !isRow || array->element_count > kLongestRowInSummary) {
    return "[" + ioSizeString(array) + " " + qvGetClassName(array) + "]";
  }
  std::string text = numberText(array, 0);
  for (std::size_t i = 1; i < array->element_count; ++i) text += " " + numberText(array, i);
  return qvIsScalar(array) ? text : "[" + text + "]";
}

void showFields(qvArray const* array) {
  std::size_t width = 0;
  for (int field = 0; field < qvGetNumberOfFields(array); ++field) {
    width = std::max(width, std::strlen(qvGetFieldNameByNumber(array, field)));
  }
  for (int field = 0; field < qvGetNumberOfFields(array); ++field) {
    varnPrintf("    %*s: %s\n", static_cast<int>(width), qvGetFieldNameByNumber(array, field),
               summary(orEmpty(qvGetFieldByNumber_730(array, 0, field))).c_str());
  }
}

std::string elementText(qvArray const* array, std::size_t index) {
  if (qvIsChar(array)) return {static_cast<char>(qvGetData<qvChar>(array)[index])};
  return "    " + (qvIsCell(array) ? summary(orEmpty(qvGetCell_730(array, index)))
                                   : numberText(array, index));
}

void showRows(qvArray const* array) {
  std::size_t const rows = qvGetM(array);
  for (std::size_t row = 0; row < rows; ++row) {
    std::string line;
    for (std::size_t i = row; i < array->element_count; i += rows) line += elementText(array, i);
    varnPrintf("%s\n", line.c_str());
  }
}

}  // namespace

ArrayPtr disp(Inputs in) {
  qvArray const* array = in[0];
  if (qvIsEmpty(array)) return nullptr;
  if (qvIsStruct(array) && qvIsScalar(array)) {
    showFields(array);
  } else if (holdsNumbers(array) || qvIsCell(array)) {
    showRows(array);
  } else {
    varnPrintf("    %s\n", summary(array).c_str());
  }
  return nullptr;
}

ArrayPtr display(Inputs in) {
  char const* name = ioGetArrayName(in[0]);
  varnPrintf("%s%s = \n%s", GetNewline(), name ? name : "ans", GetNewline());
  if (qvIsEmpty(in[0])) varnPrintf("    %s\n", summary(in[0]).c_str());
  return disp(in);
}

}  // namespace standin::builtin
