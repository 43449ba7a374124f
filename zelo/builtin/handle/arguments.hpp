#pragma once

#include <zelo/core/errors.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {

/// `object`, unless it is null or deleted: then raises VELKOR:class:InvalidHandle. As for the dot,
/// the code that an object's end runs may still use it until it leaves its class.
inline ZELInterface* requireLiveObject(ZELInterface* object) {
  if (!object || !object->getClass()) raiseInvalidHandle();
  return object;
}

/// The object that a method works on: the first in `array`, which keeps it alive.
inline ZELInterface* targetObject(qvArray const* array) {
  return requireLiveObject(omGetFirstElementInterface(array));
}

}  // namespace zelo
