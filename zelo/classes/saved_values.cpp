#include <zelo/classes/class_object.hpp>
#include <zelo/classes/generic/generic_prop.hpp>
#include <zelo/classes/saved_values.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/types/array_data_type.hpp>

namespace zelo {

void omConvertSavedArrayPropertyValues(ZELInterfacePtr& object, qvArray* (*convert)(qvArray*)) {
  ZELClassI const* const cls = object ? classObjectOf(*object) : nullptr;
  if (!cls) return;
  cls->walkHierarchyMembers(&MemberLists::propertyList, [&](PropertyMember const& member) {
    ZELGenericPropI* const property = member.generic;
    if (!property || !isSavedWithObject(*property) ||
        !dynamic_cast<ZELArrayDataType const*>(&property->resolvedType())) {
      return;
    }
    auto* const old = property->getStoredValue(object).as<qvArray*>();
    if (!old) return;
    qvArray* const converted = convert(old);
    if (converted == old) return;
    // The property stores a copy.
    QvArrayHolder const replacement = QvArrayHolder::persistent(converted);
    property->setStoredValue(object, replacement.get());
  });
}

}  // namespace zelo
