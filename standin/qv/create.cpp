// Making plain arrays, and texts from them.

#include <algorithm>
#include <array>
#include <cstring>

#include <standin/qv/array.hpp>

using namespace standin;

namespace {

/// A byte is the character of the same number, so every text survives the way there and back.
char narrow(qvChar c) { return c <= 0xFF ? static_cast<char>(c) : '?'; }

char* allocateText(std::size_t length, qvAllocator allocate) {
  auto* text = static_cast<char*>(allocate(length + 1));
  if (!text) qvErrMsg(kQvOutOfMemory);
  return text;
}

/// A 1-by-1 array, whose one element lies in its header.
template <class Element>
qvArray* createScalar(qvClassID classID, Element value) {
  static_assert(sizeof(Element) <= kPayloadBytes);
  ArrayPtr array = createHeader(classID);
  array->dimensions[0] = array->dimensions[1] = array->element_count = 1;
  array->data = holdPayload(self(array.get()));
  *qvGetData<Element>(array.get()) = value;
  return array.release();
}

}  // namespace

qvArray* qvCreateNumericArray_730(std::size_t dimensionCount, std::size_t const* dimensions,
                                  qvClassID classID, qvComplexity complexity) {
  return createNumeric({dimensions, dimensionCount}, classID, complexity).release();
}

qvArray* qvCreateNumericMatrix_730(std::size_t rows, std::size_t columns, qvClassID classID,
                                   qvComplexity complexity) {
  return createNumericMatrix(rows, columns, classID, complexity);
}

qvArray* qvCreateDoubleMatrix_730(std::size_t rows, std::size_t columns, qvComplexity complexity) {
  return qvCreateNumericMatrix_730(rows, columns, kQvDouble, complexity);
}

qvArray* qvCreateDoubleScalar(double value) { return createScalar(kQvDouble, value); }

qvArray* qvCreateLogicalMatrix_730(std::size_t rows, std::size_t columns) {
  return qvCreateNumericMatrix_730(rows, columns, kQvLogical);
}

qvArray* qvCreateLogicalArray_730(std::size_t dimensionCount, std::size_t const* dimensions) {
  return qvCreateNumericArray_730(dimensionCount, dimensions, kQvLogical);
}

qvArray* qvCreateLogicalScalar(bool value) { return createScalar(kQvLogical, value); }

qvArray* qvCreateCharArray_730(std::size_t dimensionCount, std::size_t const* dimensions) {
  return qvCreateNumericArray_730(dimensionCount, dimensions, kQvChar);
}

qvArray* qvCreateString(char const* text) {
  return qvCreateStringFromNChars_730(text, varnStrlen(text));
}

qvArray* qvCreateStringFromNChars_730(char const* text, std::size_t length) {
  qvArray* array = qvCreateNumericMatrix_730(length > 0 ? 1 : 0, length, kQvChar);
  std::copy_n(reinterpret_cast<unsigned char const*>(text), length, qvGetData<qvChar>(array));
  return array;
}

qvArray* qvCreateCellMatrix_730(std::size_t rows, std::size_t columns) {
  return qvCreateNumericMatrix_730(rows, columns, kQvCell);
}

char* qvCreateCStrFromArray(qvArray const* array, qvAllocator allocate) {
  if (!array || !qvIsChar(array)) return nullptr;
  char* text = allocateText(array->element_count, allocate);
  qvGetString_730(array, text, array->element_count + 1);
  return text;
}

char* qvCopyString(char const* text, qvAllocator allocate) {
  if (!text) return nullptr;
  std::size_t const length = std::strlen(text);
  return static_cast<char*>(std::memcpy(allocateText(length, allocate), text, length + 1));
}

int qvGetString_730(qvArray const* array, char* buffer, std::size_t size) noexcept {
  if (size == 0) return 1;
  *buffer = '\0';
  if (!array || !qvIsChar(array)) return 1;
  std::size_t const length = std::min(array->element_count, size - 1);
  qvChar const* characters = qvGetData<qvChar>(array);
  *std::transform(characters, characters + length, buffer, narrow) = '\0';
  return length == array->element_count ? 0 : 1;
}

std::string qvArrayToStdString(qvArray const* array) {
  if (!array || qvIsEmpty(array)) return {};
  if (!qvIsChar(array)) qvErrMsg(kQvTextRequired);
  std::string text(array->element_count, '\0');
  qvGetString_730(array, text.data(), text.size() + 1);
  return text;
}
