#include <algorithm>

#include <boost/container/small_vector.hpp>

#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classdef/errors.hpp>
#include <zelo/classdef/members/method_info.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/host_guards.hpp>

namespace zelo {

std::unique_ptr<ZELMethodSignature> makeFileSignature() {
  ZELNameID const& any = knownName<"any">();
  return makeSignature({.inputs = {{nullptr, any}},
                        .outputs = {{nullptr, any}},
                        .varargin = true,
                        .varargout = true});
}

void MScopedMethodInfo::invoke(ZELClient const* /*caller*/, int* nlhs, qvArray** plhs, int nrhs,
                               qvArray const** prhs) {
  Mfh_VELKOR_fn* const function = resolveFunction();
  if (!function) raise(MethodUndefinedException(getName(), scopeName_));

  // Nothing of this info is used from here on: a package function can clear itself away.
  boost::container::small_vector<qvArray*, 4> outputs(std::max(*nlhs, 1), nullptr);
  {
    CounterBinGuard const bin(droBIN_FUNCTION_CALL);
    function->dispatch(*nlhs, outputs.data(), nrhs, nrhs > 0 ? prhs : nullptr);
  }
  qvArray*& first = outputs.front();
  if (first && first->get_class_id() == kQvNone) qvDestroyArray(std::exchange(first, nullptr));
  if (first && *nlhs == 0) *nlhs = 1;
  std::copy_n(outputs.begin(), *nlhs, plhs);
}

Mfh_VELKOR_fn* MScopedMethodInfo::resolveFunction() {
  if (!function_ || pathGeneration_ != currentPathGeneration() ||
      changeCountSeen_ != changeCount()) {
    setFunction(Mdispatcher::pDMain ? findFunction() : nullptr);
  }
  return function_;
}

void MScopedMethodInfo::setFunction(Mfh_VELKOR_fn* function) {
  set_module(function ? function->get_module() : nullptr);
  function_ = function;
  pathGeneration_ = currentPathGeneration();
  changeCountSeen_ = changeCount();
}

void MScopedMethodInfo::onModuleUnloaded() {
  Mlm_LoadModuleClient::onModuleUnloaded();
  function_ = nullptr;
}

char const* MScopedMethodInfo::getFilePath() {
  Mfh_VELKOR_fn const* function = resolveFunction();
  if (!function) function = declaringFunction();
  return function ? function->get_module()->get_path() : "Not on VELKOR path";
}

void MScopedMethodInfo::releaseFunctionHandle() const noexcept {
  Mobject_system* const objectSystem = droGetObjectSystem();
  if (!objectSystem) return;
  try {
    ZELString const name(scopeName_, getName(), '.');
    if (int const funcidx = Mdispatcher::pDMain->get_sfuncname_to_funcidx(name))
      objectSystem->forgetStaticFunction(funcidx);
  } catch (std::exception const&) {
    // The handle stays, and finds out that it is stale when it is next called.
  }
}

MMethodInfo::MMethodInfo(MethodSource const& source, std::unique_ptr<ZELMethodSignature> signature)
    : MScopedMethodInfo(source.name, source.classInfo.getClassName(), std::move(signature)),
      classInfo_(source.classInfo),
      functionName_(source.functionName),
      signatureOnly_(source.signatureOnly) {}

MMethodInfo::~MMethodInfo() {
  if (ZELGenericMethodI::isStatic()) releaseFunctionHandle();
}

void MMethodInfo::setAbstract(bool abstract) {
  if (abstract && !signatureOnly_) {
    raiseMessageError("VELKOR:class:abstractWithBody", Message::ERR_ZELO_ABSTRACT_WITH_BODY,
                      scopeName(), getName());
  }
  ZELGenericMethodI::setAbstract(abstract);
}

Mfh_VELKOR_fn* MMethodInfo::findFunction() {
  MClassFileHandle& classFile = classInfo_.getClassFileHandle();
  bool const isFileOfItsOwn = signatureOnly_ && classFile.inClassFolder();
  Mfh_VELKOR_fn* const function = classFile.getFunction(functionName_, isFileOfItsOwn);
  if (function && isFileOfItsOwn) classFile.claim(*function);
  return function;
}

std::uint64_t MMethodInfo::changeCount() const {
  return classInfo_.getClassFileHandle().resetCount();
}

Mfh_VELKOR_fn* MMethodInfo::declaringFunction() {
  return classInfo_.getClassFileHandle().refresh();
}

}  // namespace zelo
