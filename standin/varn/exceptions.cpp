#include <zelo/host/varn.hpp>

namespace Quorvane::System {

// Out of line, so that every library in the process sees one identity for each class.
IException::~IException() = default;
IUserException::~IUserException() = default;
IInternalException::~IInternalException() = default;
InternalException::~InternalException() = default;
InterruptException::~InterruptException() = default;
DebugQuitException::~DebugQuitException() = default;

char const* IUserException::what() const noexcept { return GetMessageTxt().c_str(); }

// The stand-in cleans up by destructors alone, which leaves this scope nothing to do.
_varnCleanupControl::_varnCleanupControl() noexcept = default;
_varnCleanupControl::~_varnCleanupControl() = default;

}  // namespace Quorvane::System
