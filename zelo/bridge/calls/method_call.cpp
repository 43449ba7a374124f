#include <algorithm>
#include <utility>

#include <zelo/bridge/calls/construction.hpp>
#include <zelo/bridge/calls/method_call.hpp>
#include <zelo/bridge/calls/method_selection.hpp>
#include <zelo/bridge/errors.hpp>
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
  auto output = QvArrayHolder::persistent(copyConstructionResult());
  ZELConstructorCall constructorCall{methods.getClassName(), &call.method(), 1,
                                     output.slot(),          call.nargin(),  call.arguments()};
  methods.cls()->callConstructorWithClient(constructorCall, call.client());
  setConstructionResult(output.get());
}

/// Turns the values that a native method has returned into the host's arrays. One that has no such
/// form becomes null.
void convertOutputs(ZELMethodSignature const& signature, CallBuffer<qvArray*>& outputs) {
  auto const typeOf = [&](std::size_t i) -> ZELNameID const& {
    return signature.getOutputType(static_cast<int>(i));
  };
  // All get their owners first, so that none is lost if the conversion of another one raises.
  CallBuffer<CallValue> values;
  values.reserve(outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    ZELNameID const& type = typeOf(i);
    if (type != knownName<"any">()) values.emplace_back(outputs[i], findHostType(type));
  }
  auto value = values.begin();
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    ZELNameID const& type = typeOf(i);
    if (type == knownName<"any">()) continue;
    ZELTypeConversion const* const conversion = hostConversionOf(type);
    outputs[i] = conversion ? conversion->convertToExternal(*value).as<qvArray*>() : nullptr;
    ++value;
  }
}

void callOrdinaryMethod(MethodCallRecord& call, CallRequest const& request) {
  // A method may give one output that was not asked for.
  int const room = std::max(request.nlhs, 1);
  CallBuffer<qvArray*> outputs(static_cast<std::size_t>(room));
  int count = request.nlhs;
  call.method().invoke(call.client(), &count, outputs.data(), call.nargin(), call.arguments());
  outputs.resize(static_cast<std::size_t>(std::clamp(count, 0, room)));

  if (!call.isUntyped()) convertOutputs(*call.method().getMethodSignature(), outputs);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!request.plhs) {
      qvDestroyArray(outputs[i]);
    } else if (outputs[i]) {
      request.plhs[i] = outputs[i];
    }
  }
}

}  // namespace

bool runMethodCall(OpaqueMethodMetaData const& methods, CallRequest const& request) {
  // A function's entry is found again; a method's lasts as long as `methods`, which stays as it is.
  std::shared_ptr<MethodEntry const> const function = methods.cls() ? nullptr : methods.entry();
  MethodEntry const* const entry = methods.cls() ? methods.classEntry() : function.get();
  if (!entry) return false;
  ClassLock const lock(methods.cls());
  MethodCallRecord call(methods, *entry, request);
  if (!call.select()) return false;

  // The method runs as its own class: a function one level further down, native code right here.
  ZELClassI const* const owner = call.definingClass();
  ZELClientContext const context(owner ? owner->client() : ZELGetPublicClient(),
                                 call.isUntyped() ? 1 : 0);
  methods.isConstructor() ? callConstructorMethod(call, methods)
                          : callOrdinaryMethod(call, request);
  return true;
}

bool invokeOpaqueMethod(qvArray const* method, bool isStatic, qvArray const* object, int nlhs,
                        qvArray** plhs, int nrhs, qvArray const* const* prhs,
                        ZELClient const* client) {
  auto* const record = dynamic_cast<OpaqueMethodMetaData*>(getMetaDataRecord(method));
  if (!record) return false;
  OpaqueMethodMetaData methods = *record;
  if (methods.isStale()) {
    // Loading the class anew runs user code, which may make the host drop `method`.
    auto const pin = QvArrayHolder::sharedCopyOf(method);
    auto renewed = findMethods(methods.getClassName(), methods.getMemberName(),
                               methods.isStatic() || methods.isPackageFunction());
    if (!renewed) return false;
    *record = methods = *renewed;
  }
  return runMethodCall(methods, {object, nlhs, plhs, nrhs, prhs, client, !isStatic});
}

bool callMethodByName(ZELNameID const& className, ZELNameID const& methodName,
                      ZELClient const* client, int nlhs, qvArray** plhs, int nrhs,
                      qvArray const* const* prhs, bool isStatic, bool checkSealed) {
  auto const methods = findMethods(className, methodName, isStatic);
  return methods && runMethodCall(*methods, {nullptr, nlhs, plhs, nrhs, prhs, client, checkSealed});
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
