#pragma once

#include <zelo/core/plain_event_data.hpp>

namespace zelo {

/// Fires `event` on `source` with `data`, which must be a ZELEventDataI and keeps that name and
/// source afterwards. Listeners in the language get `hostData`, unless that is null.
void notifyEventWithData(ZELInterface* source, ZELNameID const& event, ZELEventData* data,
                         qvArray const* hostData);

}  // namespace zelo
