// What the generic infos need from the folders that build on the class model.

#pragma once

#include <zelo/host/qv.hpp>

namespace zelo {

// Defined in zelo/bridge.

/// Whether the function handle `handle` leads to the function that is running. `nrhs` and `prhs`
/// go to the dispatcher, for a handle whose function depends on what it is called with.
bool isExecutingFunction(qvArray const* handle, int nrhs = 0, qvArray const* const* prhs = nullptr);

}  // namespace zelo
