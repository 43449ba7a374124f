#include <zelo/core/class.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/upcalls.hpp>

namespace zelo {
namespace {

// An object with one data word answers with it whatever class is named, so the class is tested
// first (metaEntityOf). The casts run while the meta-classes are still being made, and must not
// finalise them.
template <class Entity>
Entity* entityOf(ZELInterface const* metaObject, ZELNameID const& metaClass) {
  return static_cast<Entity*>(metaEntityOf(metaObject, metaClass));
}

}  // namespace

ZELPackage* zeliToPackage(ZELInterface const* metaObject) {
  return entityOf<ZELPackage>(metaObject, metaPackageClassID());
}

ZELClass* zeliToClass(ZELInterface const* metaObject) {
  return entityOf<ZELClass>(metaObject, metaClassClassID());
}

ZELPropInfo* zeliToProp(ZELInterface const* metaObject) {
  return entityOf<ZELPropInfo>(metaObject, metaPropertyClassID());
}

ZELMethodInfo* zeliToMethod(ZELInterface const* metaObject) {
  return entityOf<ZELMethodInfo>(metaObject, metaMethodClassID());
}

ZELEventInfo* zeliToEvent(ZELInterface const* metaObject) {
  return entityOf<ZELEventInfo>(metaObject, metaEventClassID());
}

ZELEnumInfo* zeliToEnum(ZELInterface const* metaObject) {
  return entityOf<ZELEnumInfo>(metaObject, metaEnumeratedValueClassID());
}

ZELDataType* zeliToType(ZELInterface const* metaObject) {
  return entityOf<ZELDataType>(metaObject, metaTypeClassID());
}

ZELClass* zeliClassOfMember(ZELInterface const* member) {
  ZELInterfacePtr const list = member ? member->getParent() : ZELInterfacePtr();
  return list ? zeliToClass(list->getParent()) : nullptr;
}

}  // namespace zelo
