#pragma once

#include <zelo/core/interface.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// What a listener learns of an event. It belongs to whoever fires the event, and is good only
/// during the call: a listener that needs it later keeps a clone.
class ZELO_API ZELEventData {
 public:
  virtual ~ZELEventData() = default;

  virtual ZELNameID getEventName() const = 0;
  virtual ZELInterfacePtr getSource() const = 0;
  /// A copy on the heap, which the caller disposes of with destroy.
  virtual ZELEventData* clone() const = 0;
  virtual void destroy() = 0;
  /// The event data as an object of the language, to be given back with releaseUserData.
  virtual qvArray* getEventDataArray() = 0;
  virtual void releaseUserData(qvArray const* array);
};

/// Of InstanceCreated and InstanceDestroyed, whose source is the meta.class object.
class ZELO_API ZELClassInstanceEventData : public virtual ZELEventData {
 public:
  virtual ZELInterfacePtr getInstance() const = 0;
};

/// Of ObjectChildAdded and ObjectChildRemoved, whose source is the parent.
class ZELO_API ZELChildEventData : public virtual ZELEventData {
 public:
  virtual ZELInterfacePtr getChild() const = 0;
};

/// Of PreGet, PostGet, PreSet and PostSet, whose source is the meta.property object.
class ZELO_API ZELPropertyEventData : public virtual ZELEventData {
 public:
  /// The object whose property is read or written.
  virtual ZELInterfacePtr getProperty() const = 0;
};

/// Of an event that tells of a change of parent. The library fires none.
class ZELO_API ZELParentEventData : public virtual ZELEventData {
 public:
  virtual ZELInterfacePtr getOldParent() const = 0;
  virtual ZELInterfacePtr getNewParent() const = 0;
};

}  // namespace zelo
