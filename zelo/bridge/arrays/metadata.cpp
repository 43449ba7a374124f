#include <typeinfo>

#include <zelo/bridge/arrays/metadata.hpp>
#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

ZELNameID const& noName() {
  static auto const& name = *new ZELNameID;
  return name;
}

}  // namespace

ZELNameID const& OpaqueMetaData::getMemberName() const { return noName(); }

bool OpaqueMetaData::isEqual(OpaqueMetaData const& other) const {
  return typeid(*this) == typeid(other) && className_ == other.className_ && isSameMember(other);
}

qvArray* createMetaDataArray(std::unique_ptr<OpaqueMetaData> record) {
  qvArray* const array = omCreateZELOOpaqueMatrix(1, 1);
  array->opaque_kind = kQvMetaDataKind;
  *qvGetData<OpaqueMetaData*>(array) = record.release();
  return array;
}

qvArray* createPropertyMetaDataArray(ZELNameID const& className, ZELNameID const& propertyName) {
  return createMetaDataArray(std::make_unique<OpaquePropertyMetaData>(className, propertyName));
}

qvArray* createClassMetaDataArray(char const* className) {
  try {
    LanguageCallGuard guard;
    if (!classOrClassFileExists(className, false)) return nullptr;
    return guard.keep(createMetaDataArray(std::make_unique<OpaqueClassMetaData>(className)));
  } catch (Quorvane::System::IUserException const& error) {
    // Without memory the class would seem not to exist.
    if (isOutOfMemory(error)) throw;
    qvWarningMsgIdAndTxt(error.GetID().c_str(), "%s", error.GetMessageTxt().c_str());
    return nullptr;
  }
}

OpaqueMetaData* getMetaDataRecord(qvArray const* array) {
  if (!isOpaqueMetaDataArray(array) || qvIsEmpty(array)) return nullptr;
  return *qvGetData<OpaqueMetaData*>(array);
}

ZELNameID const& getOpaqueMetaDataClassName(qvArray const* array) {
  OpaqueMetaData const* const record = getMetaDataRecord(array);
  return record ? record->getClassName() : noName();
}

ZELNameID const& getOpaqueMetaDataMemberName(qvArray const* array) {
  OpaqueMetaData const* const record = getMetaDataRecord(array);
  return record ? record->getMemberName() : noName();
}

}  // namespace zelo
