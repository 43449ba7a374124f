#pragma once

#include <zelo/core/errors.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {

/// `object`, unless it is null or destroyed: then raises VELKOR:class:InvalidHandle.
inline ZELInterface* requireLiveObject(ZELInterface* object) {
  if (!object || object->isDestroyed()) raiseInvalidHandle();
  return object;
}

/// The object that a method works on: the first in `array`, which keeps it alive.
inline ZELInterface* targetObject(qvArray const* array) {
  return requireLiveObject(omGetFirstElementInterface(array));
}

}  // namespace zelo
