// The meta casts of core/ test a meta-object's class by its name. Asked through the exported
// interfaces, that takes three virtual calls; here, where an object is known to be a ZELInterfaceI
// and a class a ZELClassI, the first two are plain reads.

#include <zelo/classes/class_object.hpp>
#include <zelo/core/upcalls.hpp>
#include <zelo/objects/object.hpp>

namespace zelo {

// An object's data answer only to the classes that it is of, so the class needs no test here.
void* metaEntityOf(ZELInterface const* metaObject, ZELNameID const& metaClass) {
  if (!metaObject || !static_cast<ZELInterfaceI const*>(metaObject)->getClass()) return nullptr;
  return metaObject->getInstanceData(metaClass);
}

ZELInterface const* parentOf(ZELInterface const& object) noexcept {
  return static_cast<ZELInterfaceI const&>(object).link(ZELInterfaceI::Link::Parent);
}

}  // namespace zelo
