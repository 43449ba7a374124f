#pragma once

#include <zelo/host/drosk.hpp>

namespace standin {

class Host;

/// The main dispatcher. The first call makes it and starts zelo in it; both then stay for the rest
/// of the process, since zelo's classes keep pointers to its built-in functions.
Mdispatcher& startedDispatcher();

/// The host whose observers are told of loads and evaluations, or null.
Host*& currentHost();

}  // namespace standin
