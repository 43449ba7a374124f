#pragma once

#include <zelo/core/class.hpp>

namespace zelo {

/// Adds eq, ne, lt, gt, le and ge, which compare objects by their addresses.
void addRelationalOperators(ZELClass& handleClass);

}  // namespace zelo
