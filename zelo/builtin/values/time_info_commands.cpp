/*
 * Registers the host commands TimeInfoClear and TimeInfoDisplay, each with the function that it
 * runs.
 */
#include <zelo/bridge/upcalls.hpp>
#include <zelo/host/sendra.hpp>
#include <zelo/host/varn.hpp>

namespace zelo {

void registerTimeInfoCommands() {
  svRegisterNoArg("TimeInfoClear", 0, varnTimeInfoClear);
  svRegisterNoArg("TimeInfoDisplay", 0, varnTimeInfoDisplay);
}

}  // namespace zelo
