#include <algorithm>
#include <typeinfo>
#include <utility>

#include <zelo/bridge/calls/construction.hpp>
#include <zelo/bridge/calls/method_call.hpp>
#include <zelo/bridge/calls/method_selection.hpp>
#include <zelo/bridge/errors.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/type_capabilities.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

/// Hands the objects of the current construction to the constructor, and takes back what it
/// returns.
void callConstructorMethod(MethodCallRecord& call, OpaqueMethodMetaData const& methods) {
  if (call.method().getMethodSignature()->getNumOutputs() == 0) {
    throwMustReturnObject(methods.getClassName().c_str());
  }
  auto output = QvArrayHolder::persistent(presetConstructorOutput(call.method()));
  ZELConstructorCall constructorCall{methods.getClassName(), &call.method(), 1,
                                     output.slot(),          call.nargin(),  call.arguments()};
  methods.cls()->callConstructorWithClient(constructorCall, call.client());
  setConstructionResult(output.get());
}

/// Turns the values that a native method has returned into the host's arrays. One that has no such
/// form becomes null. The types are as `resolved` keeps them, if given.
void convertOutputs(ZELMethodSignature const& signature, CallBuffer<qvArray*>& outputs,
                    ResolvedCall const* resolved) {
  // A conversion may run user code, which may change the repository: each type is asked anew.
  auto const kept = [&](std::size_t i) { return resolved ? resolved->output(i) : nullptr; };
  auto const nameOf = [&](std::size_t i) {
    return [&signature, i]() -> ZELNameID const& {
      return signature.getOutputType(static_cast<int>(i));
    };
  };
  // All get their owners first, so that none is lost if the conversion of another one raises.
  CallBuffer<CallValue> values(outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (isAnyParameter(kept(i), nameOf(i))) continue;
    values.emplace_back(outputs[i], findParameterType(kept(i), nameOf(i)));
  }
  auto value = values.begin();
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (isAnyParameter(kept(i), nameOf(i))) continue;
    ZELTypeConversion const* const conversion = findParameterConversion(kept(i), nameOf(i));
    outputs[i] = conversion ? conversion->convertToExternal(*value).as<qvArray*>() : nullptr;
    ++value;
  }
}

void callOrdinaryMethod(MethodCallRecord& call, CallRequest const& request,
                        ResolvedCall const* resolved) {
  // A method may give one output that was not asked for.
  int const room = std::max(request.nlhs, 1);
  CallBuffer<qvArray*> outputs(static_cast<std::size_t>(room));
  outputs.assign(outputs.capacity(), nullptr);
  int count = request.nlhs;
  call.method().invoke(call.client(), &count, outputs.data(), call.nargin(), call.arguments());
  outputs.truncate(static_cast<std::size_t>(std::clamp(count, 0, room)));

  if (!call.isUntyped()) convertOutputs(*call.method().getMethodSignature(), outputs, resolved);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!request.plhs) {
      qvDestroyArray(outputs[i]);
    } else if (outputs[i]) {
      request.plhs[i] = outputs[i];
    }
  }
}

/// The method runs as its own class: a function one level further down, native code right here.
class OwnerContext {
 public:
  explicit OwnerContext(MethodCallRecord const& call)
      : context_(call.definingClass() ? call.definingClass()->client() : ZELGetPublicClient(),
                 call.isUntyped() ? 1 : 0) {}

 private:
  ZELClientContext const context_;
};

/// The call as `resolved` has kept it from an earlier one; `entry` is its entry, held meanwhile.
bool runResolvedCall(ResolvedCall const& resolved, MethodEntry const& entry,
                     ZELNameID const& className, ZELNameID const& methodName,
                     CallRequest const& request) {
  ResolvedCall::Use const use(resolved);
  ClassLock const lock(&resolved.cls(), resolved.isFromFile());
  MethodCallRecord call(CallTarget(resolved.cls(), className, methodName), entry, request);
  if (!call.selectKept(resolved)) return false;
  OwnerContext const context(call);
  callOrdinaryMethod(call, request, &resolved);
  return true;
}

}  // namespace

bool runMethodCall(OpaqueMethodMetaData const& methods, CallRequest const& request, bool keep) {
  // A function's entry is found again; a method's lasts as long as `methods`, which stays as it is.
  std::shared_ptr<MethodEntry const> const function = methods.cls() ? nullptr : methods.entry();
  MethodEntry const* const entry = methods.cls() ? methods.classEntry() : function.get();
  if (!entry) return false;
  ClassLock const lock(methods.cls(), methods.isFromFile());
  MethodCallRecord call(CallTarget(methods), *entry, request);
  if (!call.select()) return false;
  if (keep) ResolvedCall::keep(methods, request, call);

  OwnerContext const context(call);
  methods.isConstructor() ? callConstructorMethod(call, methods)
                          : callOrdinaryMethod(call, request, nullptr);
  return true;
}

namespace {

/// The methods that `method` stands for; null if it is no method metadata array.
OpaqueMethodMetaData* methodRecordOf(qvArray const* method) {
  OpaqueMetaData* const found = getMetaDataRecord(method);
  // The record's class is final, and comparing the type is much cheaper than a dynamic_cast.
  if (!found || typeid(*found) != typeid(OpaqueMethodMetaData)) return nullptr;
  return static_cast<OpaqueMethodMetaData*>(found);
}

}  // namespace

bool invokeOpaqueMethod(qvArray const* method, bool isStatic, qvArray const* object, int nlhs,
                        qvArray** plhs, int nrhs, qvArray const* const* prhs,
                        ZELClient const* client) {
  OpaqueMethodMetaData* const record = methodRecordOf(method);
  if (!record) return false;
  OpaqueMethodMetaData methods = *record;
  if (methods.isStale()) {
    // Loading the class anew runs user code, which may make the host drop `method`.
    auto const pin = QvArrayHolder::sharedCopyOf(method);
    auto renewed = findMethods(methods.getClassName(), methods.getMemberName(),
                               methods.isStatic() || methods.isPackageFunction(), client);
    if (!renewed) return false;
    *record = methods = *renewed;
  }
  return runMethodCall(methods, {object, nlhs, plhs, nrhs, prhs, client, !isStatic});
}

bool invokeStaticMethod(qvArray const* method, int nlhs, qvArray** plhs, int nrhs,
                        qvArray const* const* prhs, ZELClient const* client) {
  OpaqueMethodMetaData const* const found = methodRecordOf(method);
  if (!found || !found->isFromFile()) {
    return invokeOpaqueMethod(method, true, nullptr, nlhs, plhs, nrhs, prhs, client);
  }
  // The lookup that made the array read the class's changed files anew and told of those that it
  // could not apply; a call through the kept array must do the same, or the user hears of an edit
  // only on the first call after it. The call and a renewal of the array are one use with it.
  // Reading a file anew runs user code, which may make the host drop `method`.
  ClassUse const use;
  auto const pin = QvArrayHolder::sharedCopyOf(method);
  ZELNameID const className = found->getClassName();
  useClassByName(className, false);
  return invokeOpaqueMethod(pin.get(), true, nullptr, nlhs, plhs, nrhs, prhs, client);
}

bool callMethodByName(ZELNameID const& className, ZELNameID const& methodName,
                      ZELClient const* client, int nlhs, qvArray** plhs, int nrhs,
                      qvArray const* const* prhs, bool isStatic, bool checkSealed) {
  CallRequest const request{nullptr, nlhs, plhs, nrhs, prhs, client, checkSealed};
  if (ResolvedCall const* const resolved =
          isStatic ? nullptr : ResolvedCall::find(className, methodName, request)) {
    if (auto const entry = resolved->entry()) {
      return runResolvedCall(*resolved, *entry, className, methodName, request);
    }
  }
  auto const methods = findMethods(className, methodName, isStatic, client);
  return methods && runMethodCall(*methods, request, !isStatic);
}

bool omCallMethod(ZELNameID const& className, ZELNameID const& methodName, ZELClient const* client,
                  int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs, bool isStatic) {
  return callMethodByName(className, methodName, client, nlhs, plhs, nrhs, prhs, isStatic, true);
}

void callMethodOfClass(ZELNameID const& className, char const* name, MethodCall const& call) {
  omCallMethod(className, name, call.caller, *call.nlhs, *call.nlhs > 0 ? call.plhs : nullptr,
               call.nrhs, call.prhs, false);
}

}  // namespace zelo
