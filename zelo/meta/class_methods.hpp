#pragma once

#include <zelo/core/fwd.hpp>

namespace zelo {

/// Adds `fromName`, `getAllClasses` and the six comparisons to the class meta.class.
void addMetaClassMethods(ZELClass& metaClass);

}  // namespace zelo
