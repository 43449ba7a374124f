// The classes of a callback's second argument. Their instance data is a ZELEventData, which the
// subclasses share with event.EventData and which their properties only read.

#include <memory>
#include <vector>

#include <zelo/builtin/handle/arguments.hpp>
#include <zelo/builtin/handle/events/event_package.hpp>
#include <zelo/builtin/handle/record_properties.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/plain_event_data.hpp>

namespace zelo {
namespace {

/// Shows the object that `getObject` takes from the event data. It reads as empty if there is none,
/// as in an object that was constructed rather than sent.
template <Literal name, class Data, ZELInterfacePtr (Data::*getObject)() const,
          Literal type = "any">
class EventPropertyObjectPI final : public BuiltinPropInfo {
 public:
  // Private set access leaves the language with a property that it can read but not assign.
  explicit EventPropertyObjectPI(ZELClass const& cls)
      : BuiltinPropInfo(
            cls.getName(),
            {.name = name.text, .type = type.text, .setAccess = MemberAccess::Private}) {}

  // The array is built anew at each read and handed to the caller; nothing is cached in the event
  // data.
  ZELValue getValue(ZELInterface* eventData) override {
    ZELInterfacePtr const object = objectIn(eventData);
    return QvArrayHolder::persistent(object ? omCreateZELOScalarFromInterface(object)
                                            : omCreateZELOEmpty(knownName<"handle">()))
        .release();
  }

  // Names the same object that getValue would wrap, but without building an array for it. With no
  // object the enumeration is empty, not one null entry.
  Enumeration<ZELInterface*> getInterfaces(ZELClient const*, ZELInterface* eventData) override {
    ZELInterfacePtr const object = objectIn(eventData);
    return object ? enumerate(std::vector{object.get()}) : Enumeration<ZELInterface*>();
  }

  // There are no arrays to report, since the one that getValue returns is not stored here.
  Enumeration<qvArray*> getVKArrays(ZELClient const*, ZELInterface*) override { return {}; }

 private:
  ZELInterfacePtr objectIn(ZELInterface const* eventData) const {
    // The record is kept as a void pointer made from a ZELEventData pointer, so it must be cast
    // back to exactly that type. Going straight to Data could give a wrong address where Data has
    // several bases.
    auto const* const record =
        static_cast<ZELEventData const*>(eventData->getInstanceData(getDefiningClass()));
    // Yields null both when there is no record yet and when the record is of another kind. A plain
    // record asked for its "Child", for example, makes the property read as an empty handle array.
    auto const* const data = dynamic_cast<Data const*>(record);
    return data ? (data->*getObject)() : nullptr;
  }
};

using EventDataSourcePI = EventPropertyObjectPI<"Source", ZELEventData, &ZELEventData::getSource>;
using ClassInstanceEventInstancePI = EventPropertyObjectPI<"Instance", ZELClassInstanceEventData,
                                                           &ZELClassInstanceEventData::getInstance>;
using PropertyEventAffectedObjectPI =
    EventPropertyObjectPI<"AffectedObject", ZELPropertyEventData,
                          &ZELPropertyEventData::getProperty, "handle scalar">;
using ParentEventOldParentPI =
    EventPropertyObjectPI<"OldParent", ZELParentEventData, &ZELParentEventData::getOldParent>;
using ParentEventNewParentPI =
    EventPropertyObjectPI<"NewParent", ZELParentEventData, &ZELParentEventData::getNewParent>;
using ChildEventChildPI =
    EventPropertyObjectPI<"Child", ZELChildEventData, &ZELChildEventData::getChild>;

// Gives a constructed object a plain record, with no source set here. The object itself must
// already be in the first output, as this method fills it in and does not create it.
class EventConstructorMI final : public NativeMethodInfo {
 public:
  explicit EventConstructorMI(ZELClass const& cls)
      : NativeMethodInfo({.name = cls.getUnqualifiedName()}, {.outputs = {{"obj", cls.getName()}}}),
        className_(cls.getName()) {}

 private:
  void run(MethodCall const& call) override {
    *call.nlhs = 1;
    ZELInterface* const object = targetObject(call.plhs[0]);
    // A subclass may call this constructor twice.
    if (object->getInstanceData(className_)) return;
    // Converted to the base before it becomes a void pointer, because objectIn and
    // destroyInstanceData cast it back to ZELEventData. From here on the object owns the record,
    // which destroyInstanceData ends.
    object->setInstanceData(className_, static_cast<ZELEventData*>(new ZELEventDataI));
  }

  ZELNameID className_;
};

/// An object gets its record from its constructor, or from the code that fires the event.
class EventsEventDataBase : public BuiltinClassInfo {
 public:
  EventsEventDataBase(char const* name, bool isSealed)
      : BuiltinClassInfo({.name = name,
                          .description = "Contains information about an event",
                          .isSealed = isSealed,
                          .connectAccess = MemberAccess::Private}) {}

  void destroyInstanceData(ZELInterface*, void* data) override {
    // The record may be missing, as in an object whose constructor has not run. It is ended
    // through its own destroy and not with delete, so whoever supplies a record must make it fit
    // for that.
    if (data) static_cast<ZELEventData*>(data)->destroy();
  }
  bool isInstanceDestructible(ZELClient const*, ZELInterface*) override { return false; }
};

// The one class here that is open to subclassing, and so the one that gets a constructor; the
// sealed ones add just properties.
struct EventsEventData final : EventsEventDataBase {
  EventsEventData() : EventsEventDataBase("EventData", /*isSealed=*/false) {}

  void populateClass(ZELClass* cls, ZELClient const*) override {
    cls->addProperty(new EventDataSourcePI(*cls));
    // Reads through the getter of the record, so it follows the same rule as the other properties:
    // the data sits in the ZELEventData, not in the object.
    cls->addProperty(new ZELPropGenericGetID<ZELEventData>(cls->getName(), "EventName",
                                                           &ZELEventData::getEventName));
    cls->addMethod(new EventConstructorMI(*cls));
  }
};

// A sealed class made of a name and a list of property types, each of which must be constructible
// from the class alone. The properties are added in the order listed, so ParentEvent gets
// OldParent before NewParent.
template <Literal name, class... Properties>
struct EventDataSubclass final : EventsEventDataBase {
  EventDataSubclass() : EventsEventDataBase(name.text, /*isSealed=*/true) {}

  void populateClass(ZELClass* cls, ZELClient const*) override {
    // No data of its own means that the subclass works on the record of event.EventData, which is
    // why objectIn starts from ZELEventData whichever class defines the property.
    cls->addSuperclass(knownName<"event.EventData">(), /*noOwnData=*/true);
    (cls->addProperty(new Properties(*cls)), ...);
  }
};

using EventsClassInstanceEvent =
    EventDataSubclass<"ClassInstanceEvent", ClassInstanceEventInstancePI>;
using EventsPropertyEvent = EventDataSubclass<"PropertyEvent", PropertyEventAffectedObjectPI>;
using EventsParentEvent =
    EventDataSubclass<"ParentEvent", ParentEventOldParentPI, ParentEventNewParentPI>;
using EventsChildEvent = EventDataSubclass<"ChildEvent", ChildEventChildPI>;

}  // namespace

// EventData goes in ahead of the classes that name it as their superclass.
void addEventDataClasses(ZELPackage& package) {
  package.addClass(new EventsEventData);
  package.addClass(new EventsClassInstanceEvent);
  package.addClass(new EventsPropertyEvent);
  package.addClass(new EventsParentEvent);
  package.addClass(new EventsChildEvent);
}

}  // namespace zelo
