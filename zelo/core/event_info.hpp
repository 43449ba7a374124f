#pragma once

#include <zelo/core/interface.hpp>

namespace zelo {

/// Describes one event of a class. Texts that it returns are its own; null means none.
class ZELO_API ZELEventInfo : public HostAllocated {
 public:
  virtual ~ZELEventInfo() = default;

  virtual char const* getName() const = 0;
  virtual char const* getDescription() const = 0;
  virtual char const* getDetailedDescription() const = 0;
  virtual bool isVisible() const = 0;
  /// The class of the data that listeners get.
  virtual ZELNameID getEventDataClassID() const = 0;
  virtual MemberAccess getNotifyAccess() const = 0;
  virtual MemberAccess getListenAccess() const = 0;
  /// Called when a listener starts, and stops, hearing this event of an object.
  virtual void notifyAdd(ZELInterfacePtr const& /*source*/) {}
  virtual void notifyRemove(ZELInterfacePtr const& /*source*/) {}
  /// Whether the info is deleted with its meta.event object.
  virtual bool isDestructible() const { return false; }
};

}  // namespace zelo
