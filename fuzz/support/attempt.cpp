/*
 * Catches the user error by its type alone, traces its identifier, and leaves the caller a plain
 * false.
 */
#include <fuzz/support/attempt.hpp>
#include <fuzz/support/trace.hpp>
#include <zelo/host/varn.hpp>

namespace zelo::fuzz {

bool attempt(std::function<void()> const& action) {
  try {
    action();
    return true;
  } catch (Quorvane::System::IUserException const& error) {
    trace("error", error.GetID());
    return false;
  }
}

}  // namespace zelo::fuzz
