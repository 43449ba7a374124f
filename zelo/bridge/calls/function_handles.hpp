// Function handles that lead into a class. They hold names only, and so follow the class through
// its redefinitions.

#pragma once

#include <zelo/classes/generic/upcalls.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

struct MethodHandleOptions {
  bool inClassFolder = false;  ///< The method's body is a file of its own.
  bool checkSealed = false;
  bool isStatic = false;
};

/// A new handle that calls the method of exactly that class, whatever the class of its arguments.
qvArray* createMethodFunctionHandle(ZELNameID const& className, char const* methodName,
                                    MethodHandleOptions options);

/// A new handle to a local function of the class's file. It does nothing once that is gone.
qvArray* createLocalFunctionHandle(ZELNameID const& className, char const* functionName);

}  // namespace zelo
