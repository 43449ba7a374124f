/*
 * Runs host-language code through a function object or a handle, and turns a failure into a C++
 * exception built from the error that the host has kept. The C++ exception that signals the
 * failure is swallowed on the way, since only a yes or no is needed to go and fetch that error.
 * The rest asks the dispatcher which function is executing, and derives its file path and then its
 * class from that.
 */
#include <algorithm>
#include <exception>
#include <span>
#include <string_view>

#include <zelo/bridge/calls/language_call.hpp>
#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/bridge/host_hooks.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {
namespace {

/// False if the call fails. The host has then kept the error as its last.
bool tryCall(qvArray const* handle, int nlhs, qvArray** plhs, int nrhs, qvArray const* const* prhs,
             Mfunction_handle* function) {
  try {
    if (function) {
      CounterBinGuard const timing(droBIN_FUNCTION_CALL);
      function->dispatch(nlhs, plhs, nrhs, prhs);
    } else {
      qvInvokeFunctionHandle(handle, nlhs, plhs, nrhs, prhs);
    }
    return true;
  } catch (std::exception const&) {
    return false;
  }
}

[[noreturn]] void throwDebugQuitException() { raise(Quorvane::System::DebugQuitException()); }

}  // namespace

void invokeFunctionHandle(qvArray const* handle, int nlhs, qvArray** plhs, int nrhs,
                          qvArray const* const* prhs, Mfunction_handle* function) {
  // A function may give one output that was not asked for.
  qvArray* unwanted = nullptr;
  // With `nlhs` 0 there is still one slot, the caller's or the local one, so `outputs[0]` below
  // can always be read.
  std::span const outputs(plhs ? plhs : &unwanted, static_cast<std::size_t>(std::max(nlhs, 1)));
  ErrorModeGuard const reporting(kQvErrorModeAll);
  LanguageCallGuard guard;
  if (!tryCall(handle, nlhs, outputs.data(), nrhs, prhs, function)) {
    // This only resets the pointers; no array is destroyed here.
    std::fill(outputs.begin(), outputs.end(), nullptr);
    if (callIsDbquitSetFcn()) throwDebugQuitException();
    // Taken before the contexts are left: that can run delete methods, with errors of their own.
    raise(makeMsgExceptionFromLastError());
  }
  // An array of class kQvNone counts as no output, so the caller finds null in that slot.
  if (outputs[0] && (!plhs || outputs[0]->get_class_id() == kQvNone)) {
    qvDestroyArray(std::exchange(outputs[0], nullptr));
  }
  guard.restore(outputs.data(), outputs.size());
}

ZELMsgException makeMsgExceptionFromLastError() {
  char const* id = nullptr;
  char const* message = nullptr;
  qvGetLastErrIdAndMsg(&id, &message);
  // An error without a message becomes an empty exception, and the host's error state is then left
  // as it is.
  if (!message || !*message) return {"", ""};
  ZELMsgException error(id, cleanErrorText(message).c_str());
  qvErrorCleanup();
  return error;
}

std::string cleanErrorText(char const* text) {
  constexpr std::string_view kMarkedLineEnd = "__\n";
  std::string cleaned;
  std::string_view rest = orEmpty(text);
  // "a__\nb" becomes "a\nb": the mark is found at 1, "a" and a newline are appended, and four
  // characters are dropped. A "__" that no newline follows stays.
  for (std::size_t mark; (mark = rest.find(kMarkedLineEnd)) != rest.npos;) {
    cleaned.append(rest.substr(0, mark)).push_back('\n');
    rest.remove_prefix(mark + kMarkedLineEnd.size());
  }
  return cleaned.append(rest);
}

Mfh_VELKOR_fn* executingFunction() {
  Mdispatcher const* const dispatcher = Mdispatcher::pDMain;
  return dispatcher ? dispatcher->GetCurrentlyExecutingFunctionNotBuiltin() : nullptr;
}

char const* executingFunctionPath() {
  Mfh_VELKOR_fn const* const function = executingFunction();
  return function && function->get_module() ? function->get_module()->get_path() : nullptr;
}

ZELNameID executingClassName() { return classNameIDForFilePath(executingFunctionPath()); }

}  // namespace zelo
