#pragma once

#include <cstddef>

#include <zelo/host/qv.hpp>

namespace zelo {

/// The memory that the host's listing shows for an array. A handle counts as one word.
bool getArrayByteCount(qvArray const* array, std::size_t* bytes);

}  // namespace zelo
