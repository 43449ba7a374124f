/*
 * Destroys the array handed back, which the caller must not use afterwards.
 */
#include <zelo/core/event_data.hpp>

namespace zelo {

void ZELEventData::releaseUserData(qvArray const* array) {
  qvDestroyArray(const_cast<qvArray*>(array));
}

}  // namespace zelo
