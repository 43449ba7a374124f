#pragma once

#include <zelo/core/fwd.hpp>

namespace zelo {

// Defined in zelo/builtin/handle.

/// Whether `method`, which may be null, is the built-in delete method of handle.
bool isHandleDeleteMethod(ZELMethodInfo const* method);

}  // namespace zelo
