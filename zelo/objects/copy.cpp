// The operations that set all properties of an object.

#include <zelo/classes/class_object.hpp>
#include <zelo/classes/generic/generic_prop.hpp>
#include <zelo/classes/property_initializers.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/tolerate.hpp>
#include <zelo/objects/object.hpp>
#include <zelo/objects/property_access.hpp>

namespace zelo {
namespace {

/// A property that refuses a value keeps the one that it has, and does not stop the others.
void copyProperty(PropertyMember const& property, ZELInterface* source, ZELInterfaceI& target) {
  if (!property.info->isCopyAllowed() || property.info->isDependent()) return;
  if (property.generic) {
    return property.generic->setStoredValue(&target, property.generic->getStoredValue(source));
  }
  tolerateErrors([&] {
    PropertyLoan const loan(source, property.object);
    tolerateErrors([&] { target.setPropertyValueUnchecked(property.object, loan.value()); });
  });
}

class ResetVisitor final : public ZELVisitor<ZELInterface*> {
 public:
  explicit ResetVisitor(ZELInterfaceI& object) : object_(object) {}

  bool visit(ZELInterface* property) override {
    ZELPropInfo* const info = zeliToProp(property);
    if (!info || !info->isResetAllowed()) return true;
    tolerateErrors([&] { object_.setPropertyValueUnchecked(property, info->getFactoryDefault()); });
    return true;
  }

 private:
  ZELInterfaceI& object_;
};

}  // namespace

ZELInterfacePtr ZELInterfaceI::createCopy() {
  if (!class_) return nullptr;
  ZELInterfacePtr copy = class_->createInstance();
  if (copy) asObject(copy)->copyFrom(this);
  return copy;
}

void ZELInterfaceI::copyFrom(ZELInterfacePtr const& source) {
  if (!class_) return;
  if (!isInstanceDataCreated()) class_->addInstance(this);
  toClassObject(class_)->walkHierarchyMembers(
      &MemberLists::propertyList,
      [&](PropertyMember const& property) { copyProperty(property, source, *this); });
  markConstructed();
}

void ZELInterfaceI::reset() {
  if (!class_) return;
  ZELInterfacePtr const self(this);
  ResetVisitor visitor(*this);
  class_->visitProperties(&visitor);
}

void ZELInterfaceI::initProperties() { initInstanceProperties(*this); }

}  // namespace zelo
