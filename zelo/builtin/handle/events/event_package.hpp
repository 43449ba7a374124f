#pragma once

#include <zelo/core/package.hpp>

namespace zelo {

/// Adds EventData and its four sealed subclasses.
void addEventDataClasses(ZELPackage& package);
/// Adds listener and proplistener.
void addListenerClasses(ZELPackage& package);

}  // namespace zelo
