#pragma once

#include <utility>

#include <zelo/core/array_holder.hpp>
#include <zelo/core/event_data.hpp>

namespace zelo {

/// The data of a plain event, and the base of all other event data of the library.
///
/// It holds its objects by internal references, so that event data which a listener keeps does not
/// count as holding them from outside.
class ZELEventDataI : public virtual ZELEventData {
 public:
  ZELEventDataI() = default;
  ZELEventDataI(ZELNameID eventName, ZELInterface* source)
      : eventName_(std::move(eventName)), source_(source, ZELReferenceType::Internal) {}

  /// The class of the object that getEventDataArray makes.
  virtual ZELNameID const& getEventDataClassName() const { return knownName<"event.EventData">(); }

  ZELNameID getEventName() const override { return eventName_; }
  ZELInterfacePtr getSource() const override { return source_.get(); }
  /// The copy has no host form.
  ZELEventData* clone() const override { return new ZELEventDataI(eventName_, source_); }
  void destroy() final { delete this; }
  /// Defined in zelo/objects.
  qvArray* getEventDataArray() override;

  /// The source, without taking a reference.
  ZELInterface* source() const { return source_; }
  ZELNameID const& eventName() const { return eventName_; }

  /// False once what the event tells no longer holds. The listeners that have not heard of it by
  /// then are not told.
  virtual bool isStillNews() const { return true; }

  /// Readies data that was made beforehand for one event.
  void setEvent(ZELNameID eventName, ZELInterface* source) {
    source_ = ZELInterfacePtr(source, ZELReferenceType::Internal);
    eventName_ = std::move(eventName);
  }

  /// The object of the language that this is the data of, while that object is being sent.
  QvArrayHolder& hostForm() { return hostForm_; }

 private:
  ZELNameID eventName_;
  ZELInterfacePtr source_;
  QvArrayHolder hostForm_;
};

/// Event data about one more object, the subject, which `Derived` hands out through `Interface`.
template <class Derived, class Interface, Literal className>
class SubjectEventData : public ZELEventDataI, public Interface {
 public:
  SubjectEventData(ZELNameID eventName, ZELInterface* source, ZELInterface* subject)
      : ZELEventDataI(std::move(eventName), source),
        subject_(subject, ZELReferenceType::Internal) {}

  ZELNameID const& getEventDataClassName() const override { return knownName<className>(); }
  ZELEventData* clone() const override { return new Derived(getEventName(), source(), subject_); }

  /// The subject, without taking a reference.
  ZELInterface* subject() const { return subject_; }

 private:
  ZELInterfacePtr subject_;
};

struct ZELClassInstanceEventDataI final
    : SubjectEventData<ZELClassInstanceEventDataI, ZELClassInstanceEventData,
                       "event.ClassInstanceEvent"> {
  using SubjectEventData::SubjectEventData;
  ZELInterfacePtr getInstance() const override { return subject(); }
  /// An instance whose end has begun is told of as created to nobody, not even its own class.
  bool isStillNews() const override {
    return eventName() != knownName<"InstanceCreated">() || !subject() ||
           !subject()->isBeingDestroyed();
  }
};

struct ZELChildEventDataI final
    : SubjectEventData<ZELChildEventDataI, ZELChildEventData, "event.ChildEvent"> {
  using SubjectEventData::SubjectEventData;
  ZELInterfacePtr getChild() const override { return subject(); }
};

struct ZELPropertyEventDataI final
    : SubjectEventData<ZELPropertyEventDataI, ZELPropertyEventData, "event.PropertyEvent"> {
  using SubjectEventData::SubjectEventData;
  ZELInterfacePtr getProperty() const override { return subject(); }
};

}  // namespace zelo
