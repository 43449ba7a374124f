#pragma once

// What the host's dispatcher library calls by name.

#include <zelo/core/export.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {

/// A new object system, to be installed in a dispatcher and then attached to it. The first one
/// starts the library. Null when memory is exhausted.
ZELO_API Mobject_system* droMakeDefaultObjectSystem();

/// Accepts null, and an object system that is still attached.
ZELO_API void droFreeDefaultObjectSystem(Mobject_system* objectSystem);

/// Uncounts an old-style object that is being destroyed. The array library calls it.
ZELO_API void droDestroyObjectCallback(qvArray* array);

/// The built-in function that lists the old-style classes that have instances: printed, or with
/// one output as a struct of counts.
ZELO_API void droFullObjectDirectoryFcn(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs);

/// Stores in `*out` a new column cell of the imports of `function`.
ZELO_API void droImportOutputs(Mfh_VELKOR_fn* function, qvArray** out);

/// Raises VELKOR:UndefinedFunction for a method whose signature fits no call. `className` may be
/// null.
[[noreturn]] ZELO_API void droMethodSignatureError(char const* className, char const* methodName);

}  // namespace zelo
