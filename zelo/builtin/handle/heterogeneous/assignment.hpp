#pragma once

#include <zelo/builtin/handle/heterogeneous/operands.hpp>

namespace zelo {

/// The target after an indexed assignment. The inputs are those of subsasgn: the target, the index
/// chain, and one value or more. The target's own class is not changed, whatever happens.
/// `nlhs` is passed on, so that the host can refuse too many outputs.
QvArrayHolder hetAssign(ArrayList inputs, int nlhs);

}  // namespace zelo
