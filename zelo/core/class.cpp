#include <zelo/core/class.hpp>
#include <zelo/core/event_info.hpp>

namespace zelo {
namespace {

struct BasicEventInfo final : ZELEventInfo {
  char const* getName() const override { return name; }
  char const* getDescription() const override { return description; }
  char const* getDetailedDescription() const override { return detailedDescription; }
  bool isVisible() const override { return true; }
  ZELNameID getEventDataClassID() const override { return eventDataClass; }
  MemberAccess getNotifyAccess() const override { return notifyAccess; }
  MemberAccess getListenAccess() const override { return listenAccess; }
  bool isDestructible() const override { return true; }

  ZELString name;
  ZELString description;
  ZELString detailedDescription;
  ZELNameID eventDataClass;
  MemberAccess notifyAccess = MemberAccess::Public;
  MemberAccess listenAccess = MemberAccess::Public;
};

}  // namespace

void ZELClass::addEvent(ZELNameID const& name, MemberAccess notifyAccess, MemberAccess listenAccess,
                        ZELNameID const& eventDataClass, char const* description,
                        char const* detailedDescription) {
  auto info = std::make_unique<BasicEventInfo>();
  info->name = name;
  info->description = description;
  info->detailedDescription = detailedDescription;
  info->eventDataClass = eventDataClass;
  info->notifyAccess = notifyAccess;
  info->listenAccess = listenAccess;
  addEvent(info.release());
}

}  // namespace zelo
