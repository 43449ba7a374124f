/*
 * Decides whether a client may see a property or an event from its display flags and its access
 * settings. A property passes if the client has get access to it or the superclass rule grants it,
 * while an event must be both visible and open to the client for listening.
 */
#include <zelo/bridge/member_visibility.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/event_info.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/prop_info.hpp>
#include <zelo/objects/property_access.hpp>

namespace zelo {

bool isPropertyGettableByClient(ZELClient const* client, ZELNameID const& className,
                                ZELInterface* property, bool visibleOnly) {
  ZELPropInfo const* const info = zeliToProp(property);
  // With `visibleOnly`, a grandfathered property is refused even if it is visible.
  if (!info || (visibleOnly && (!info->isVisible() || info->isGrandfathered()))) return false;
  ZELClass* const owner = zeliClassOfMember(property);
  return doesClientHaveAccess(client, owner ? owner->getName() : className,
                              info->getMemberGetAccess()) ||
         isSuperclassAccessGranted(client, owner, *info, CheckSuperclassGetAccess());
}

bool isEventVisibleToClient(ZELClient const* client, ZELNameID const& className,
                            ZELEventInfo const* event) {
  return event->isVisible() && doesClientHaveAccess(client, className, event->getListenAccess());
}

}  // namespace zelo
