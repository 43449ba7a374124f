#pragma once

#include <cstdint>

#include <zelo/core/event_data.hpp>

namespace zelo {

/// What a listener does.
class ZELO_API ZELListenerOp {
 public:
  virtual ~ZELListenerOp() = default;
  /// Called for each event that is heard. A std::exception that leaves it is dropped.
  virtual void notify(ZELEventData* data) = 0;
};

/// Hears events for one ZELListenerOp. It keeps none of its sources alive.
class ZELO_API ZELListener : public HostAllocated {
 public:
  /// A listener that the caller disposes of with destroy. Unless this raises, the listener owns
  /// `op` and deletes it when it is deleted itself; without `op` it hears nothing. Defined in
  /// zelo/objects.
  static ZELListener* createListener(ZELListenerOp* op);

  virtual ~ZELListener() = default;

  /// How deep the listener may be re-entered. It starts at 0; one re-entry needs 2.
  virtual std::uint32_t getRecursionLimit() const = 0;
  virtual void setRecursionLimit(std::uint32_t limit) = 0;
  /// Deletes the listener, as soon as it is not running. It is not called again.
  virtual void destroy() = 0;

  /// Start and stop hearing `event` of `source` as `container` sends it. For an object's own
  /// events both are the object; for a property's, the source is the meta.property. addSource
  /// raises VELKOR:class:InvalidHandle for a null container. removeSource ends the matching
  /// registration or, if none matches, the oldest one, so that one call for each addSource leaves
  /// none.
  virtual void addSource(ZELInterfacePtr const& container, ZELInterfacePtr const& source,
                         ZELNameID const& event) = 0;
  virtual void removeSource(ZELInterfacePtr const& container, ZELInterfacePtr const& source,
                            ZELNameID const& event) = 0;
};

struct DestroyListener {
  void operator()(ZELListener* listener) const { listener->destroy(); }
};

/// Owns what ZELListener::createListener returns.
using ZELListenerPtr = std::unique_ptr<ZELListener, DestroyListener>;

/// Exported for the host's sake; nothing in the system makes or reads one.
class ZELO_API ZELTransaction {
 public:
  ZELTransaction& operator=(ZELTransaction const&) = default;
};

/// Exported for the host's sake; nothing in the system makes or reads one.
class ZELO_API ZELEventLog {
 public:
  ZELEventLog& operator=(ZELEventLog const&) = default;
};

}  // namespace zelo
