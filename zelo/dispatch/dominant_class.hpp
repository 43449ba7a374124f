#pragma once

#include <zelo/host/drosk.hpp>

namespace zelo {

/// The class of the first argument whose class is inferior to that of no other. `count` is at
/// least 1. Raises the dispatcher's precedence error when there is no such argument.
qvClassID findDominantClassID(Mobject_system& objectSystem, int count,
                              qvArray const* const* arguments);

/// The same for the main dispatcher's object system, which must exist.
inline qvClassID findDominantClassID(int count, qvArray const* const* arguments) {
  return findDominantClassID(*droGetObjectSystem(), count, arguments);
}

}  // namespace zelo
