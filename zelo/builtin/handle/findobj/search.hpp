#pragma once

#include <span>

#include <zelo/core/client.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// A new column of the objects that match `query`, whose properties are read as `caller`; 0-by-0
/// if there are none. Each of `objects` is followed by its descendants, generation by generation,
/// if they are HeterogeneousHandles or the feature "TreeConnect" is on.
/// Raises the errors of the query, and VELKOR:class:InvalidHeterogeneousArray.
qvArray* findobjSearch(qvArray const* objects, std::span<qvArray const* const> query,
                       ZELClient const* caller);

}  // namespace zelo
