#pragma once

#include <zelo/core/class.hpp>

namespace zelo {

/// Adds the four forms of `addlistener`: for an event, and for a property event of meta.property
/// objects, of one name and of a cell array of names.
void addAddListenerMethods(ZELClass& handleClass);

}  // namespace zelo
