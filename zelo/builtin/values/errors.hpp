#pragma once

#include <zelo/core/errors.hpp>

namespace zelo {

/// An object array lacks an object that the operation cannot do without.
[[noreturn]] inline void raiseMissingObject() {
  raiseMessageError("VELKOR:class:MissingObject", Message::ERR_ZELO_MISSING_OBJECT_IN_ARRAY);
}

}  // namespace zelo
