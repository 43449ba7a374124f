#include <zelo/core/host_call.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {

Mfunction_handle* lookupFunctionBinding(char const* name, int nrhs, qvArray const* const* prhs) {
  Mdispatcher* const dispatcher = Mdispatcher::pDMain;
  if (!dispatcher) return nullptr;

  CounterBinGuard const timing(droBIN_BINDING_LOOKUP);
  int const function = dispatcher->set_hfuncname_to_funcidx(dispatcher->add_name(name));
  int const binding =
      dispatcher->get_binding(dispatcher->GetCurrentlyExecutingFunctionProtectedScope(), function);
  return dispatcher->lookup_binding(binding, nrhs, prhs);
}

void callHostFunction(char const* name, int nlhs, qvArray** plhs, int nrhs,
                      qvArray const* const* prhs) {
  Mfunction_handle* const function = lookupFunctionBinding(name, nrhs, prhs);
  CounterBinGuard const timing(droBIN_FUNCTION_CALL);
  // A handle to nothing makes the host raise its own error.
  function ? function->dispatch(nlhs, plhs, nrhs, prhs)
           : qvInvokeFunctionHandle(nullptr, nlhs, plhs, nrhs, prhs);
}

}  // namespace zelo
