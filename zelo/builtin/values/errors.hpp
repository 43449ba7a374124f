#pragma once

#include <zelo/core/errors.hpp>

namespace zelo {

/// An object array lacks an object that the operation cannot do without.
[[noreturn]] inline void raiseMissingObject() {
  raiseMessageError("VELKOR:class:MissingObject", Message::ERR_ZELO_MISSING_OBJECT_IN_ARRAY);
}

/// `function` was given an input of a kind that it has no use for.
[[noreturn]] inline void raiseInvalidArgumentType(char const* function) {
  raiseMessageError("VELKOR:class:InvalidArgument", Message::ERR_ZELO_INVALID_ARGUMENT_TYPE,
                    function, function);
}

}  // namespace zelo
