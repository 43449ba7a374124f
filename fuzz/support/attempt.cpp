#include <fuzz/support/attempt.hpp>
#include <zelo/host/varn.hpp>

namespace zelo::fuzz {

bool attempt(std::function<void()> const& action) {
  try {
    action();
    return true;
  } catch (Quorvane::System::IUserException const&) {
    return false;
  }
}

}  // namespace zelo::fuzz
