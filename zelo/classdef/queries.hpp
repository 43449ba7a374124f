#pragma once

// What the folders that build on this one ask of it. Those that it builds on declare their
// questions in their upcalls.hpp; queries.cpp answers these too.

#include <zelo/core/interface.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Runs the constructor of the class on `object`, which has its initial values already, on behalf
/// of the public. Returns the constructed object; null if no constructor takes these arguments.
/// Errors of the class and of its constructor pass on.
ZELInterfacePtr runConstructorOnObject(ZELNameID const& className, ZELInterfacePtr const& object,
                                       int nrhs, qvArray const** prhs);

}  // namespace zelo
