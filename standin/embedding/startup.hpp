#pragma once

#include <zelo/host/drosk.hpp>

namespace standin {

class Host;

/// The main dispatcher. The first call makes it and starts zelo in it; both then stay for the rest
/// of the process, since zelo's classes keep pointers to its built-in functions.
Mdispatcher& startedDispatcher();

/// The host whose observers are told of loads and evaluations, or null.
Host*& currentHost();

/// Gives zelo the host's own ways to read a file and to tell a class file, as it had them from the
/// start. For code that has swapped them for a while.
void installClassFileHooks();

}  // namespace standin
