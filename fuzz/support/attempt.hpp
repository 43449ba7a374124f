#pragma once

#include <functional>

namespace zelo::fuzz {

/// Runs `action` and says whether it succeeded. A user error is a fair answer to any input and ends
/// here; every other exception passes, and is a finding.
bool attempt(std::function<void()> const& action);

}  // namespace zelo::fuzz
