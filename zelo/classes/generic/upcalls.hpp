// What the generic infos need from the folders that build on the class model.

#pragma once

#include <zelo/host/qv.hpp>

namespace zelo {

// Defined in zelo/bridge.

/// Whether the function handle `handle` leads to the function that is running.
bool isExecutingFunction(qvArray const* handle);

}  // namespace zelo
