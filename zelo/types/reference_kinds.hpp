#pragma once

// An array in the host's workspace holds its objects by external references, and an array inside
// an object by internal ones. These functions change the kind throughout a value, at any depth of
// cells and structs, without touching data that the value shares with others. All accept null.

#include <zelo/core/export.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// A temporary copy for the host, which the caller owns.
ZELO_API qvArray* zeloConvertArrayToExternal(qvArray const* array);
/// A persistent copy for an object to store, which the caller owns.
ZELO_API qvArray* zeloConvertArrayToInternal(qvArray const* array);

/// Whether a change of kind leaves `array` as it is, so that its copies run no code: it is no cell
/// or struct and holds no object, no function handle and none of the host's handles.
bool zeloIsPlainArray(qvArray const* array);

/// These convert `array` itself, which stays where it is for all who hold it.
ZELO_API void zeloConvertArrayToExternalInPlace(qvArray* array);
ZELO_API void zeloConvertArrayToInternalInPlace(qvArray* array);

/// zeloConvertArrayToInternal of an array that the caller hands over and nobody else holds, for an
/// object to store: the array itself, converted. Only what it shares with others is copied, as a
/// conversion copies it; the value objects that it alone holds stay as they are.
qvArray* zeloTakeArrayAsInternal(qvArray* array);

}  // namespace zelo
