#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/generic/generic_prop.hpp>
#include <zelo/classes/property_initializers.hpp>

namespace zelo {
namespace {

/// Calls `initProperty` with each property of `cls` and its ancestors that has an initial value:
/// the static ones or the others.
template <class Init>
void initProperties(ZELClassI const& cls, bool isStatic, Init const& initProperty) {
  cls.walkHierarchyMembers(&MemberLists::propertyList, [&](PropertyMember const& listed) {
    if (!listed.info->isInitAllowed() || listed.info->isStatic() != isStatic) return;
    PropertyMember const property = listed;  // A default value is user code, and may add members.
    try {
      initProperty(property);
    } catch (Quorvane::System::IUserException const& error) {
      if (isOutOfMemory(error) || !property.isAlive()) throw;
      raise(IllegalInitialValueMsgException(
          property.info->getName(), property.definingClass->getName(), error.GetMessageTxt()));
    }
  });
}

}  // namespace

void initStaticProperties(ZELClassI const& cls) {
  initProperties(cls, /*isStatic=*/true, [](PropertyMember const& property) {
    // The first read computes the value and keeps it.
    if (property.generic) property.generic->getValue(nullptr);
  });
}

void initInstanceProperties(ZELInterface& object) {
  ZELClassI const* const cls = classObjectOf(object);
  if (!cls) return;
  initProperties(*cls, /*isStatic=*/false, [&](PropertyMember const& property) {
    ZELValue const value = property.info->getFactoryDefault();
    if (property.generic) {
      property.generic->setStoredValue(&object, value);
    } else {
      setPropertyValueUnchecked(object, property.object, value);
    }
  });
}

}  // namespace zelo
