#pragma once

#include <zelo/bridge/upcalls.hpp>
#include <zelo/core/event_info.hpp>

namespace zelo {

/// An event that anybody may listen to, but only its own class may fire. The texts are literals.
class PrivateSendEvent final : public ZELEventInfo {
 public:
  PrivateSendEvent(char const* name, char const* description)
      : name_(name), description_(description) {}

  char const* getName() const override { return name_; }
  char const* getDescription() const override { return description_; }
  char const* getDetailedDescription() const override { return nullptr; }
  bool isVisible() const override { return true; }
  ZELNameID getEventDataClassID() const override { return getDefaultEventDataClassName(); }
  MemberAccess getNotifyAccess() const override { return MemberAccess::Private; }
  MemberAccess getListenAccess() const override { return MemberAccess::Public; }

 private:
  char const* name_;
  char const* description_;
};

}  // namespace zelo
