#include <zelo/core/class.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/objects/object.hpp>
#include <zelo/objects/property_access.hpp>

namespace zelo {

bool CheckSuperclassAccess::operator()(ZELClass* superclass, ZELPropInfo const* property) const {
  ZELPropInfo const* const declared = zeliToProp(superclass->getProperty(property->getName()));
  return declared && declared->isAbstract() && accessOf(*declared) == MemberAccess::Protected;
}

bool isSuperclassAccessGranted(ZELClient const* client, ZELClass* definingClass,
                               ZELPropInfo const& property, CheckSuperclassAccess check) {
  ZELNameID const& clientName = client->getClassName();
  if (!definingClass || clientName.isNULL() || !definingClass->isSubclass(clientName)) return false;
  ZELClass* const clientClass = ZELClass::getClass(clientName);
  return clientClass && check(clientClass, &property);
}

bool isPropertyAccessGranted(ZELClient const* client, ZELClass* definingClass,
                             ZELClass const* objectClass, ZELPropInfo const& property,
                             CheckSuperclassAccess check) {
  MemberAccess const access = check.accessOf(property);
  if (access == MemberAccess::Public) return true;
  ZELClass const* const owner = definingClass ? definingClass : objectClass;
  return (owner && doesClientHaveAccess(client, owner->getName(), access)) ||
         isSuperclassAccessGranted(client, definingClass, property, check);
}

char const* refusingClassName(ZELClass const* definingClass) {
  return definingClass ? definingClass->getName().c_str() : "instance";
}

void raisePropertyInUse(char const* name) { raise(DuplicatePropMsgException(name)); }

PropertyLoan::PropertyLoan(ZELInterface* object, ZELInterface* property)
    : object_(object),
      property_(property),
      value_(asObject(object)->getPropertyValueUnchecked(property_)) {}

PropertyLoan::PropertyLoan(ZELClient const* client, ZELInterface* object, ZELInterface* property)
    : object_(object), property_(property), value_(object->getPropertyValue(client, property_)) {}

PropertyLoan::~PropertyLoan() {
  try {
    asObject(object_)->releasePropertyValueUnchecked(property_, value_);
  } catch (...) {
    // The borrower has had the value, and may be unwinding from an error of its own.
  }
}

}  // namespace zelo
