// Running code that is written in the host's language, and asking which such code runs now.

#pragma once

#include <string>

#include <zelo/core/exception.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/host/qv.hpp>

class Mfh_VELKOR_fn;
class Mfunction_handle;

namespace zelo {

/// Calls `function` or, if that is null, `handle`, in contexts of its own. `plhs` is zeroed and has
/// at least one slot, or is null when no output is wanted. The outputs become the caller's.
/// Any failure clears them, and arrives as a ZELMsgException or a DebugQuitException.
void invokeFunctionHandle(qvArray const* handle, int nlhs, qvArray** plhs, int nrhs,
                          qvArray const* const* prhs, Mfunction_handle* function = nullptr);

/// Takes the host's last error over.
ZELMsgException makeMsgExceptionFromLastError();

/// `text` without the "__" marks that the host puts at the ends of lines.
std::string cleanErrorText(char const* text);

/// The innermost running function that is not built in, and the path of its file; null for none.
Mfh_VELKOR_fn* executingFunction();
char const* executingFunctionPath();

/// The class that this path implies; the null name for none.
ZELNameID executingClassName();

}  // namespace zelo
