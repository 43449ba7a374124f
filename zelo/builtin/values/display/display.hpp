#pragma once

#include <zelo/core/export.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Prints an object array on the host's console, as `disp` does for a class that has none of its
/// own. Get methods and their listeners run. Raises VELKOR:class:InvalidClassInDisplay for an array
/// whose class cannot be found.
ZELO_API void omDisp(qvArray const* objects);

}  // namespace zelo
