#pragma once

#include <zelo/core/fwd.hpp>

namespace zelo {

/// Drops every class, function and package that is neither locked nor in use, and warns of the
/// classes that their objects keep.
void clearUnusedClasses();

/// The same within one package, which itself stays. True if anything went.
bool clearPackage(ZELPackage* package, bool warn);

}  // namespace zelo
