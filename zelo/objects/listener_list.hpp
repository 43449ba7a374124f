#pragma once

// Moving all the listeners that an object keeps to another object.

#include <zelo/core/interface.hpp>

namespace zelo {

/// Takes the listeners off `object`. The result, null if there were none, must be handed to
/// omSetListenerList once.
ZELO_API void* omStealListenerList(ZELInterfacePtr const& object);

/// Ends the registrations that `object` keeps, and gives it those of `list`, which may be null.
/// They go on naming the sources that they were made for.
ZELO_API void omSetListenerList(ZELInterfacePtr const& object, void* list);

}  // namespace zelo
