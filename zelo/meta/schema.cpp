#include <zelo/core/class.hpp>
#include <zelo/core/data_type.hpp>
#include <zelo/meta/schema.hpp>

namespace zelo {

MetaClassInfo::MetaClassInfo(char const* name, char const* description, Traits traits)
    : BuiltinClassInfo({.name = name,
                        .description = description,
                        .isHidden = traits.isHidden,
                        .isAbstract = true,
                        .isSealed = traits.isSealed,
                        .isConstructedOnLoad = traits.isConstructedOnLoad,
                        .isContainmentAllowed = traits.hasChildren,
                        .connectivity = ZELConnectivity::Tree,
                        .connectAccess = MemberAccess::Private}) {}

bool MetaClassInfo::isInstanceDestructible(ZELClient const*, ZELInterface* object) {
  ZELInterfacePtr const parent = object ? object->getParent() : nullptr;
  return parent && parent->isBeingDestroyed();
}

void SchemaType::destroyInstanceData(ZELInterface*, void* data) {
  delete static_cast<ZELDataType*>(data);
}

ZELPrivateConstructor::ZELPrivateConstructor(ZELClass const& cls)
    : NativeMethodInfo({.name = cls.getUnqualifiedName(), .access = MemberAccess::Private},
                       SignatureDeclaration{}) {}

}  // namespace zelo
