#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/generic/generic_prop.hpp>
#include <zelo/classes/property_initializers.hpp>

namespace zelo {
namespace {

/// Runs `init`, which gives `property` its first value. That is user code and may add members, so
/// the property is a copy.
template <class Init>
void initProperty(PropertyMember const property, Init const& init) {
  try {
    init(property);
  } catch (Quorvane::System::IUserException const& error) {
    if (isOutOfMemory(error) || !property.isAlive()) throw;
    raise(IllegalInitialValueMsgException(
        property.info->getName(), property.definingClass->getName(), error.GetMessageTxt()));
  }
}

}  // namespace

void initStaticProperties(ZELClassI const& cls) {
  // The value is computed and kept; the get method runs only when someone reads it.
  auto const read = [](PropertyMember const& property) { property.generic->initStaticValue(); };
  // The ancestors see to their own. One of them may be at it now, if its value is of this class.
  cls.memberLists().propertyList.forEach([&](PropertyMember const& property) {
    if (property.generic && property.info->isInitAllowed() && property.info->isStatic()) {
      initProperty(property, read);
    }
  });
}

void initInstanceProperties(ZELInterface& object) {
  ZELClassI const* const cls = classObjectOf(object);
  if (!cls) return;
  auto const storeDefault = [&](PropertyMember const& property) {
    ZELValue const value = property.info->getFactoryDefault();
    if (property.generic) {
      property.generic->setStoredValue(&object, value);
    } else {
      setPropertyValueUnchecked(object, property.object, value);
    }
  };
  cls->walkHierarchyMembers(&MemberLists::propertyList, [&](PropertyMember const& property) {
    // A generic property answers the first two questions without a virtual call.
    if (ZELGenericPropI* const generic = property.generic) {
      if (!generic->isInitAllowed() || generic->isStatic()) return;
      // Without any code to run, nothing can fail or touch the member: it needs no copy.
      if (generic->storesDefaultWithoutCode()) return generic->storeDefaultPlainly(&object);
    } else if (!property.info->isInitAllowed() || property.info->isStatic()) {
      return;
    }
    initProperty(property, storeDefault);
  });
}

}  // namespace zelo
