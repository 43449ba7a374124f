#pragma once

#include <zelo/core/errors.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/object_end.hpp>

namespace zelo {

/// `object`, unless it is null or has left its class: then raises VELKOR:class:InvalidHandle.
inline ZELInterface* requireLiveObject(ZELInterface* object) {
  if (!object || hasLeftItsClass(*object)) raiseInvalidHandle();
  return object;
}

/// The object that a method works on: the first in `array`, which keeps it alive.
inline ZELInterface* targetObject(qvArray const* array) {
  return requireLiveObject(omGetFirstElementInterface(array));
}

}  // namespace zelo
