// Which members of the class `className` a listing or a display shows to `client`.

#pragma once

#include <zelo/core/fwd.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

/// `property` is a meta.property; a dynamic one counts as defined by `className`.
/// Without `visibleOnly`, hidden properties count too.
bool isPropertyGettableByClient(ZELClient const* client, ZELNameID const& className,
                                ZELInterface* property, bool visibleOnly);

bool isEventVisibleToClient(ZELClient const* client, ZELNameID const& className,
                            ZELEventInfo const* event);

}  // namespace zelo
