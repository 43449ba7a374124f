#pragma once

#include <zelo/core/fwd.hpp>

namespace zelo {

class ZELClassI;

// Both stop at the first property that fails, and report a user error there as
// VELKOR:class:IllegalInitialValue.

/// Has each static property that `cls` defines compute its value.
void initStaticProperties(ZELClassI const& cls);
/// Gives the properties of the new `object` their factory defaults. Nothing without a class.
void initInstanceProperties(ZELInterface& object);

}  // namespace zelo
