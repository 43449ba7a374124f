#include <zelo/core/interface.hpp>

namespace zelo {

ZELNameID const& ZELInterface::getObjectBeingDestroyedEvent() {
  return knownName<"ObjectBeingDestroyed">();
}
ZELNameID const& ZELInterface::getObjectChildAddedEvent() {
  return knownName<"ObjectChildAdded">();
}
ZELNameID const& ZELInterface::getObjectChildRemovedEvent() {
  return knownName<"ObjectChildRemoved">();
}
ZELNameID const& ZELInterface::getPreGetEvent() { return knownName<"PreGet">(); }
ZELNameID const& ZELInterface::getPostGetEvent() { return knownName<"PostGet">(); }
ZELNameID const& ZELInterface::getPreSetEvent() { return knownName<"PreSet">(); }
ZELNameID const& ZELInterface::getPostSetEvent() { return knownName<"PostSet">(); }

bool ZELInterface::isValidPropertyEvent(ZELNameID const& event) {
  return event == getPreGetEvent() || event == getPostGetEvent() || event == getPreSetEvent() ||
         event == getPostSetEvent();
}

bool ZELInterface::isValidObjectEvent(ZELNameID const& event, ZELConnectivity connectivity) {
  if (event == getObjectChildAddedEvent() || event == getObjectChildRemovedEvent()) {
    return connectivity == ZELConnectivity::Leaf || connectivity == ZELConnectivity::Tree;
  }
  return event == getObjectBeingDestroyedEvent();
}

}  // namespace zelo
