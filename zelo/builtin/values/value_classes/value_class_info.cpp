#include <zelo/builtin/values/errors.hpp>
#include <zelo/builtin/values/value_classes/value_class_info.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {

BuiltinValueClassInfo::BuiltinValueClassInfo(char const* name, qvClassID classID, bool isSealed)
    : BuiltinClassInfo({.name = name, .isHandle = false, .isSealed = isSealed}),
      className_(name),
      classID_(classID) {}

BuiltinValueClassInfo const* BuiltinValueClassInfo::of(ZELClass const* cls) {
  return cls ? dynamic_cast<BuiltinValueClassInfo const*>(cls->getClassInfo()) : nullptr;
}

qvArray* BuiltinValueClassInfo::createEmptyArray() const {
  switch (classID_) {
    case kQvLogical:
      return qvCreateLogicalMatrix_730(0, 0);
    case kQvCell:
      return qvCreateCellMatrix_730(0, 0);
    case kQvStruct:
      return qvCreateStructMatrix_730(0, 0, 0, nullptr);
    default:
      return qvCreateNumericMatrix_730(0, 0, classID_);
  }
}

qvArray* BuiltinValueClassInfo::createEmptyArray(std::span<std::size_t const> dimensions) const {
  QvArrayHolder empty(createEmptyArray());
  qvSetDimensions_730(empty.get(), dimensions.data(), dimensions.size());
  return empty.release();
}

bool BuiltinValueClassInfo::isInstance(qvArray const* array) const {
  return array && array->get_class_id() == kQvOpaque && qvIsA(array, getName());
}

// Nothing but a damaged saved set offers more: a subclass of a number type wraps no object, and
// one that it held would keep it through a reference that no cycle test sees.
bool BuiltinValueClassInfo::canStandFor(qvArray const* array) const {
  if (!array) return true;
  switch (classID_) {
    case kQvCell:
    case kQvStruct:
    case kQvFunctionHandle:
      return array->get_class_id() == classID_;
    default:
      return qvIsNumeric(array) || qvIsLogical(array) || qvIsChar(array);
  }
}

DataArray* BuiltinValueClassInfo::findBlock(ZELInterface const* object) const {
  return static_cast<DataArray*>(object ? object->getInstanceData(className_) : nullptr);
}

qvArray const* BuiltinValueClassInfo::findData(ZELInterface const* object) const {
  DataArray* const block = findBlock(object);
  if (!block) return nullptr;
  if (!block->get()) block->set(QvArrayHolder(createEmptyArray()).get());
  return block->get();
}

qvArray const* BuiltinValueClassInfo::getData(qvArray const* objects) const {
  qvArray const* const data = findData(omGetFirstElementInterface(objects));
  if (!data) raiseMissingObject();
  return data;
}

void BuiltinValueClassInfo::setData(qvArray* objects, qvArray const* value) const {
  DataArray* const block = findBlock(omGetFirstElementInterface(objects));
  if (!block) raiseMissingObject();
  block->set(value);
}

QvArrayHolder BuiltinValueClassInfo::plainArrayOf(qvArray const* instance) const {
  if (qvIsEmpty(instance)) return QvArrayHolder(createEmptyArray(dimensionsOf(instance)));
  return QvArrayHolder::sharedCopyOf(getData(instance));
}

void DataArray::set(qvArray const* value) {
  if (!valueClass_.canStandFor(value)) raiseInvalidArgumentType(valueClass_.getName());
  array_ = QvArrayHolder::sharedCopyOf(value);
}

}  // namespace zelo
