/*
 * Sends an event from each object in an array on behalf of language code. Both forms of `notify`
 * first pass the same gate, which looks the event up in the class of the sources and checks the
 * caller's access, so a refused call reaches no listener. They then walk the sources one by one:
 * the short form makes new event data for each, the long one sends a clone of the record inside
 * the caller's event data object.
 */
#include <memory>

#include <zelo/builtin/handle/events/event_arguments.hpp>
#include <zelo/builtin/handle/events/notify.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/event_info.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/objects/event_data.hpp>

namespace zelo {
namespace {

/// (event, class)
using NotifyAccessMsgException =
    CatalogError<"VELKOR:class:NotifyRestricted", Message::ERR_ZELO_NOTIFY_RESTRICTED>;

// Takes the class first, while the message takes the event first.
[[noreturn]] void raiseNotifyRestricted(ZELNameID const& className, ZELNameID const& event) {
  raise(NotifyAccessMsgException(event, className));
}

void checkNotifyAccess(qvArray const* sources, ZELClient const* caller, ZELNameID const& name) {
  ZELClass& cls = classOfSources(sources);
  ZELInterfacePtr const event = cls.getEvent(name);
  if (!event) raiseInvalidEvent(name.c_str(), cls.getName().c_str());

  // Access is judged against the class that defines the event, which may be a superclass of the
  // sources' class; the error names that class too.
  ZELNameID const& definingClass = zeliClassOfMember(event)->getName();
  if (!doesClientHaveAccess(caller, definingClass, zeliToEvent(event)->getNotifyAccess())) {
    raiseNotifyRestricted(definingClass, name);
  }
}

/// The record in an event.EventData object; null if it has none, or has been deleted.
ZELEventDataI* recordOf(qvArray const* eventData) {
  ZELInterface const* const object = omGetFirstElementInterface(eventData);
  if (!object || object->isDestroyed()) return nullptr;
  void* const record = object->getInstanceData(knownName<"event.EventData">());
  // The void pointer goes back to the base type first, since dynamic_cast needs a polymorphic type
  // to start from. Event data of another kind gives null.
  return dynamic_cast<ZELEventDataI*>(static_cast<ZELEventData*>(record));
}

struct HandleNotify2MI final : NativeMethodInfo {
  HandleNotify2MI()
      : NativeMethodInfo({.name = "notify"},
                         {.inputs = {{"sources", "handle"}, {"eventname", "string"}}}) {}

  void run(MethodCall const& call) override {
    ZELNameID const event = call.text(1);
    checkNotifyAccess(call.prhs[0], call.caller, event);
    for (ZELInterface* const source : objectElements(call.prhs[0])) {
      if (!source) continue;
      // Made anew for each source, so nothing a listener leaves in it reaches the next source's
      // listeners.
      ZELEventDataI data;
      notifyEventWithData(source, event, &data, nullptr);
    }
  }
};

struct HandleNotify3MI final : NativeMethodInfo {
  HandleNotify3MI()
      : NativeMethodInfo({.name = "notify"},
                         {.inputs = {{"sources", "handle"},
                                     {"eventname", "string"},
                                     {"eventdata", "event.EventData scalar"}}}) {}

  void run(MethodCall const& call) override {
    ZELNameID const event = call.text(1);
    checkNotifyAccess(call.prhs[0], call.caller, event);
    for (ZELInterface* const source : objectElements(call.prhs[0])) {
      // Looked up again for each source, because a listener of an earlier one may have deleted the
      // event data object. The remaining sources are then skipped.
      ZELEventDataI* const record = recordOf(call.prhs[2]);
      if (!source || !record) continue;
      // What is sent is a copy, since a listener may delete the object that owns the record, or
      // send it again.
      std::unique_ptr<ZELEventData> const copy(record->clone());
      // Marks the caller's own record. The clone was taken before this, so its event and source
      // are passed separately below.
      record->setEvent(event, source);
      notifyEventWithData(source, event, copy.get(), call.prhs[2]);
    }
  }
};

}  // namespace

void addNotifyMethods(ZELClass& handleClass) {
  handleClass.addMethod(new HandleNotify2MI);
  handleClass.addMethod(new HandleNotify3MI);
}

}  // namespace zelo
