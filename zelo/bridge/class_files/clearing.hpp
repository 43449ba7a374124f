#pragma once

#include <zelo/classes/package/upcalls.hpp>

namespace zelo {

/// Drops every class, function and package that is neither locked nor in use, and warns of the
/// classes that their objects keep.
void clearUnusedClasses();

}  // namespace zelo
