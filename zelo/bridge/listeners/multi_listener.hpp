#pragma once

// One event, heard on many objects.
//
// A multi-listener has two lists. The sources are the objects whose events it wants; the containers
// are the objects that send them. For ordinary events the two are the same, and for property events
// the sources are meta.property objects. While it is enabled it is registered once for each pair.
//
// The lists only point. Each has a mirror, a cell array that the language can read and that holds
// the objects by internal references, so that a listener and its sources can be freed as a cycle.

#include <cstddef>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include <zelo/core/array_holder.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/listener.hpp>

namespace zelo {

/// (event, class)
using InvalidEventMsgException =
    CatalogError<"VELKOR:class:invalidEvent", Message::ERR_ZELO_INVALID_EVENT>;

[[noreturn]] void raiseInvalidEvent(char const* event, char const* className);

/// Is made with `new` and belongs to its own ZELListener from then on: end it with destroyListener.
///
/// Every setter unregisters, makes its change, checks the sources and registers again. If it raises
/// the listener stays unregistered until a later change succeeds. The check raises
/// VELKOR:class:invalidEvent and VELKOR:class:ListenRestricted, and the change is kept.
class ZELMultiListener : public ZELListenerOp, public HostAllocated, boost::noncopyable {
 public:
  /// Whose listen access is tested from now on. It starts as the public; so does null.
  void setClient(ZELClient const* client) { client_ = client ? *client : ZELClient(); }
  /// Makes setSourcesFromArray set the containers too.
  void useSourcesAsContainers() { separateContainers_ = false; }

  ZELNameID const& getEventName() const { return eventName_; }
  void setEventName(char const* name);

  /// Raise VELKOR:class:InvalidHandle for anything but handle objects, and keep the old list.
  void setSources(std::vector<ZELInterface*> const& sources);
  void setContainers(std::vector<ZELInterface*> const& containers);

  /// `value` is empty, an array of handle objects, or a cell array of such values. For anything
  /// else these raise VELKOR:class:NotHandleCell, and keep the old lists.
  void setSourcesFromArray(qvArray const* value);
  void setContainersFromArray(qvArray const* value);
  void setSourcesAndContainersFromArray(qvArray const* value);

  /// The mirrors, which stay the listener's; null until the list is first set.
  qvArray* getSourcesArray() const { return sources_.mirror.get(); }
  qvArray* getContainersArray() const { return containers_.mirror.get(); }

  bool isEnabled() const { return enabled_; }
  /// Enabling checks the sources as a change does: a name whose listen access was refused stays
  /// unregistered, and raises the same error, until a change makes it one the maker may hear.
  void setEnabled(bool enabled);

  ZELListener& listener() const { return *listener_; }

  /// Stops listening, and deletes this as soon as none of its callbacks is running.
  void destroyListener();

 protected:
  ZELMultiListener();

  /// Stops keeping the listed objects alive. From then on the derived class must call forgetObject
  /// for each of them before it is freed.
  void releaseMirrors();
  /// Takes `object` off both lists, so that it is not registered again.
  void forgetObject(ZELInterface const* object) noexcept;

 private:
  struct ObjectList {
    ObjectList() = default;
    explicit ObjectList(std::vector<ZELInterface*> handles);

    std::vector<ZELInterface*> objects;
    QvArrayHolder mirror;
  };

  void replaceList(ObjectList& list, ObjectList replacement);
  void checkSources() const;
  void addRegistrations();
  void removeRegistrations();

  ObjectList containers_;
  ObjectList sources_;
  ZELNameID eventName_;
  ZELClient client_;
  ZELListener* listener_;
  /// How many were made. Those of an object that has been destroyed since are gone already.
  std::size_t registrationCount_ = 0;
  bool enabled_ = true;
  bool separateContainers_ = true;
};

}  // namespace zelo
