// The meta casts of core/ take a meta-object's entity as the data that it has for the meta-class:
// the object answers for its class by one comparison of names.

#include <zelo/classes/class_object.hpp>
#include <zelo/core/upcalls.hpp>
#include <zelo/objects/object.hpp>

namespace zelo {

// An object's data answer only to the classes that it is of, and an object that has left its class
// gives none, so the class needs no test here.
void* metaEntityOf(ZELInterface const* metaObject, ZELNameID const& metaClass) {
  return metaObject ? metaObject->getInstanceData(metaClass) : nullptr;
}

ZELInterface const* parentOf(ZELInterface const& object) noexcept {
  return static_cast<ZELInterfaceI const&>(object).link(ZELInterfaceI::Link::Parent);
}

}  // namespace zelo
