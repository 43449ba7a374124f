// Cells and structs.

#include <array>
#include <utility>

#include <standin/qv/array.hpp>

using namespace standin;

namespace {

void setFieldNames(qvArray* array, std::vector<std::string> names) {
  array->field_count = static_cast<std::uint32_t>(names.size());
  self(array).fieldNames = std::make_shared<std::vector<std::string> const>(std::move(names));
}

std::size_t slotOf(qvArray const* array, std::size_t element, int field) {
  return element * array->field_count + static_cast<std::size_t>(field);
}

bool isField(qvArray const* array, int field) {
  return field >= 0 && field < qvGetNumberOfFields(array);
}

}  // namespace

std::span<qvArray*> standin::slotsOf(qvArray const* array) noexcept {
  if (!array->data) return {};
  std::size_t const width = qvIsCell(array) ? 1 : array->field_count;
  return {static_cast<qvArray**>(array->data), array->element_count * width};
}

qvArray const* standin::emptySlotArray() noexcept {
  static Array const* const empty = [] {
    auto* header = new Array;
    header->class_id = kQvDouble;
    return header;
  }();
  return empty;
}

qvArray* qvCreateStructArray_730(std::size_t dimensionCount, std::size_t const* dimensions,
                                 int fieldCount, char const* const* fieldNames) {
  ArrayPtr array = createHeader(kQvStruct);
  if (fieldCount > 0) setFieldNames(array.get(), {fieldNames, fieldNames + fieldCount});
  allocateElements(array.get(), {dimensions, dimensionCount});
  return array.release();
}

qvArray* qvCreateStructMatrix_730(std::size_t rows, std::size_t columns, int fieldCount,
                                  char const* const* fieldNames) {
  return qvCreateStructArray_730(2, std::array{rows, columns}.data(), fieldCount, fieldNames);
}

void qvSetCell_730(qvArray* array, std::size_t slot, qvArray* value) noexcept {
  qvSetArrayScope(value, kQvPersistent);
  qvGetData<qvArray*>(array)[slot] = value;
}

void qvSetCopyInCell(qvArray* array, std::size_t slot, qvArray const* value) {
  qvSetCell_730(array, slot, qvCreateSharedDataCopy(value));
}

char const* qvGetFieldNameByNumber(qvArray const* array, int field) noexcept {
  return isField(array, field) ? (*self(array).fieldNames)[field].c_str() : nullptr;
}

int qvGetFieldNumber(qvArray const* array, char const* name) noexcept {
  for (int field = 0; field < qvGetNumberOfFields(array); ++field) {
    if ((*self(array).fieldNames)[field] == name) return field;
  }
  return -1;
}

int qvAddField(qvArray* array, char const* name) {
  if (!hasFields(array)) qvErrMsg(kQvInvalidArgument);
  if (int const known = qvGetFieldNumber(array, name); known >= 0) return known;

  int const added = qvGetNumberOfFields(array);
  auto names = added > 0 ? *self(array).fieldNames : std::vector<std::string>{};
  names.emplace_back(name);
  ArrayPtr const wider = createLike(array, std::array<std::size_t, 2>{});
  setFieldNames(wider.get(), std::move(names));
  allocateElements(wider.get(), dimensionsOf(array));

  // Values that are the array's own move, so that pointers to them stay good.
  bool const isShared = array->shared_link != nullptr;
  auto const slots = slotsOf(array);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    qvSetCell_730(wider.get(), i + i / static_cast<std::size_t>(added),
                  isShared ? qvCreateSharedDataCopy(slots[i]) : std::exchange(slots[i], nullptr));
  }
  swapValues(self(array), self(wider.get()));
  return added;
}

qvArray* qvGetFieldByNumber_730(qvArray const* array, std::size_t element, int field) noexcept {
  bool const exists = isField(array, field) && element < array->element_count;
  return exists ? qvGetCell_730(array, slotOf(array, element, field)) : nullptr;
}

qvArray* qvGetField_730(qvArray const* array, std::size_t element, char const* name) noexcept {
  return qvGetFieldByNumber_730(array, element, qvGetFieldNumber(array, name));
}

void qvSetFieldByNumber_730(qvArray* array, std::size_t element, int field,
                            qvArray* value) noexcept {
  qvSetCell_730(array, slotOf(array, element, field), value);
}

void qvSetField_730(qvArray* array, std::size_t element, char const* name,
                    qvArray* value) noexcept {
  qvSetFieldByNumber_730(array, element, qvGetFieldNumber(array, name), value);
}
