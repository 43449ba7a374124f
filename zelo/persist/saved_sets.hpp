#pragma once

// For native code that reaches into a saved set without the host's load. A wrapper is an array with
// one object of the hidden class FileWrapper__, which owns the set and whatever was loaded from it.
// omLoadZELOInterfaceArray, in <zelo/bridge/object_functions.hpp>, decodes arrays against one.

#include <zelo/core/export.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// A new wrapper of the set in `savedCell`, which the caller owns. A malformed cell gives null and
/// the warning VELKOR:load:FileInconsistent.
ZELO_API qvArray* omGetZELOFileWrapper(qvArray const* savedCell);

/// Loads the object of that number, unless it is loaded already. Does nothing if there is no such
/// object, or if `wrapper` is no wrapper.
ZELO_API void omGetZELOInterface(qvArray const* wrapper, unsigned int number);

}  // namespace zelo
