// The meta casts of core/ test a meta-object's class by its name. Asked through the exported
// interfaces, that takes three virtual calls; here, where an object is known to be a ZELInterfaceI
// and a class a ZELClassI, the first two are plain reads.

#include <zelo/classes/class_object.hpp>
#include <zelo/core/upcalls.hpp>
#include <zelo/objects/object.hpp>

namespace zelo {
namespace {

// Out of line, so that the usual case, the meta-class itself, needs no stack frame.
[[gnu::noinline]] void* entityOfSubclass(ZELInterface const& metaObject, ZELClass const& cls,
                                         ZELNameID const& metaClass) {
  return isKnownSubclass(cls, metaClass) ? metaObject.getInstanceData(metaClass) : nullptr;
}

}  // namespace

void* metaEntityOf(ZELInterface const* metaObject, ZELNameID const& metaClass) {
  if (!metaObject) return nullptr;
  ZELClass const* const cls = static_cast<ZELInterfaceI const*>(metaObject)->getClass();
  if (!cls) return nullptr;
  if (toClassObject(cls)->getName() != metaClass) {
    return entityOfSubclass(*metaObject, *cls, metaClass);
  }
  return metaObject->getInstanceData(metaClass);
}

ZELInterface const* parentOf(ZELInterface const& object) noexcept {
  return static_cast<ZELInterfaceI const&>(object).link(ZELInterfaceI::Link::Parent);
}

}  // namespace zelo
