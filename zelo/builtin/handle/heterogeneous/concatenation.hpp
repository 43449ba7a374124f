#pragma once

#include <zelo/builtin/handle/heterogeneous/operands.hpp>

namespace zelo {

/// Calls the built-in concatenation `builtin` so that arrays of different classes can take part.
/// The inputs before `firstArray` are no operands, and are passed on as they are.
QvArrayHolder hetConcatenate(char const* builtin, ArrayList inputs, std::size_t firstArray);

}  // namespace zelo
