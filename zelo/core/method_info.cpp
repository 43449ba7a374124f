#include <zelo/core/method_info.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {

ZELMethodBase::ZELMethodBase(ZELNameID definingClass, ZELNameID name, MemberAccess access,
                             char const* description)
    : definingClass_(std::move(definingClass)),
      name_(std::move(name)),
      access_(access),
      description_(description),
      signature_(ZELMethodSignature::createMethodSignature()) {}

void* ZELMethodBase::getObject(ZELValue array) const {
  return zeloGetScalarObjectValue(definingClass_, array);
}

void* zeloGetScalarObjectValue(ZELNameID const& className, ZELValue array) {
  ZELInterface const* const object = omGetFirstElementInterface(array.as<qvArray const*>());
  return object ? object->getInstanceData(className) : nullptr;
}

}  // namespace zelo
