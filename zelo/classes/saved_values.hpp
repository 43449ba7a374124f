#pragma once

#include <zelo/core/export.hpp>
#include <zelo/core/interface.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Replaces each array that saving `object` would write by what `convert` makes of it. `convert`
/// returns its argument, which stays the object's, or a new array, which this takes over.
ZELO_API void omConvertSavedArrayPropertyValues(ZELInterfacePtr& object,
                                                qvArray* (*convert)(qvArray*));

}  // namespace zelo
