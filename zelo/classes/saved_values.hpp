#pragma once

#include <zelo/core/export.hpp>
#include <zelo/core/interface.hpp>
#include <zelo/core/prop_info.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Whether a save writes the property's value with an object. A Constant is the class's, and an
/// abstract definition stores nothing.
inline bool isSavedWithObject(ZELPropInfo const& property) {
  return !property.isTransient() && !property.isStatic() && !property.isAbstract() &&
         !property.isDependent();
}

/// Replaces each array that saving `object` would write by what `convert` makes of it. `convert`
/// returns its argument, which stays the object's, or a new array, which this takes over.
ZELO_API void omConvertSavedArrayPropertyValues(ZELInterfacePtr& object,
                                                qvArray* (*convert)(qvArray*));

}  // namespace zelo
