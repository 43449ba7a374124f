// How an object fires an event, and how its data becomes an object of the language.

#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/objects/event_data.hpp>
#include <zelo/objects/events/listener.hpp>
#include <zelo/objects/object.hpp>

namespace zelo {
namespace {

template <class Data>
void fireAbout(ZELInterfaceI& sender, ZELNameID const& event, ZELInterface* source,
               ZELInterface* subject) {
  if (!sender.hasListeners()) return;
  Data data(event, source, subject);
  sender.fire(data);
}

}  // namespace

void ZELInterfaceI::notify(ZELClient const* client, ZELNameID const& event, ZELEventData* data) {
  if (!hasListeners()) return;
  if (!data) {
    // Native code that has nothing to tell sends what the language's notify sends then.
    ZELEventDataI plain(event, this);
    return notify(client, event, &plain);
  }
  ZELInterfacePtr const source = data->getSource();
  if (ListenerChain const* const chain = listeners_->find({source, event})) {
    fireListenerChain(*chain, data);
  }
}

void ZELInterfaceI::fire(ZELEventData& data) {
  if (class_) notify(toClassObject(class_)->client(), data.getEventName(), &data);
}

void ZELInterfaceI::firePropertyEvent(ZELNameID const& event, ZELInterface* property) {
  fireAbout<ZELPropertyEventDataI>(*this, event, property, this);
}

void ZELInterfaceI::fireObjectChildAdded(ZELInterface* child) {
  fireAbout<ZELChildEventDataI>(*this, getObjectChildAddedEvent(), this, child);
}

void ZELInterfaceI::fireObjectChildRemoved(ZELInterface* child) {
  fireAbout<ZELChildEventDataI>(*this, getObjectChildRemovedEvent(), this, child);
}

void notifyEventWithData(ZELInterface* source, ZELNameID const& event, ZELEventData* data,
                         qvArray const* hostData) {
  auto& record = dynamic_cast<ZELEventDataI&>(*data);
  // The host data is as a rule the object that owns `record`, so it must outlast the form.
  QvArrayHolder const owner = QvArrayHolder::sharedCopyOf(hostData);
  record.setEvent(event, source);
  record.hostForm() = owner;
  ScopeExit const dropForm([&] { record.hostForm().reset(); });
  asObject(source)->fire(record);
}

qvArray* ZELEventDataI::getEventDataArray() {
  if (hostForm_) return qvCreateSharedDataCopy(hostForm_.get());

  ZELNameID const& className = getEventDataClassName();
  ZELClass* const cls = lookupClassByName(className, false);
  if (!cls) raise(InvalidTypeMsgException(className));
  ZELInterfacePtr const object = cls->createInstance();
  cls->addInstance(object);
  object->setInstanceData(className, clone());
  asObject(object)->markConstructed();
  return omCreateZELOScalarFromInterface(object);
}

}  // namespace zelo
