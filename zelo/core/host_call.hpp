#pragma once

#include <zelo/host/qv.hpp>

class Mfunction_handle;

namespace zelo {

/// The function that a call of `name` with these arguments would reach if the running function
/// made it: a method of their class first. It stays the dispatcher's. Null without a dispatcher.
Mfunction_handle* lookupFunctionBinding(char const* name, int nrhs, qvArray const* const* prhs);

/// Looks `name` up like that and calls it. Raises what it raises, or if there is none.
void callHostFunction(char const* name, int nlhs, qvArray** plhs, int nrhs,
                      qvArray const* const* prhs);

}  // namespace zelo
