/*
 * Tells exhausted memory from other errors, and raises the common handle and property errors
 * through raise, so that qvCleanupForThrow runs before each throw.
 */
#include <new>

#include <zelo/core/errors.hpp>

namespace zelo {

bool isOutOfMemory(std::exception const& error) noexcept {
  // A user error is judged by its identifier alone, whatever its class; only other exceptions are
  // tested for std::bad_alloc.
  if (auto const* userError = dynamic_cast<Quorvane::System::IUserException const*>(&error)) {
    return userError->GetID() == "VELKOR:class:OutOfMemory";
  }
  return dynamic_cast<std::bad_alloc const*>(&error) != nullptr;
}

void raiseInvalidHandle() { raise(InvalidHandleMsgException()); }

void raiseInvalidProperty(char const* property, char const* className) {
  raise(InvalidPropertyNameMsgException(property, className));
}

void raiseAmbiguousProperty(char const* property, char const* qualifier) {
  // The message takes the qualifier first, the reverse of this function's parameters.
  raise(AmbiguousPropertyNameMsgException(qualifier, property));
}

void raiseGetProhibited(char const* property, char const* className) {
  raise(GetDeniedMsgException(property, className));
}

void raiseSetProhibited(char const* property, char const* className) {
  raise(SetDeniedMsgException(property, className));
}

}  // namespace zelo
