#include <utility>

#include <zelo/builtin/values/errors.hpp>
#include <zelo/builtin/values/value_classes/builtin_method_info.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/host_call.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {
namespace {

constexpr char kHelpLink[] =
    "\n<a href=\"velkor:helpview('subclassing_builtin_classes')\">Click here</a>"
    " for more information.";
constexpr char kHelpReference[] =
    "\nFor more information, please see \"Subclassing VELKOR Built-In Classes\""
    " in the VELKOR User Guide.";

void unwrapObjects(ArgumentSubstitution& arguments, int count,
                   BuiltinValueClassInfo const& valueClass) {
  for (int i = 0; i < count; ++i) {
    qvArray const* const argument = arguments[i];
    if (!valueClass.isInstance(argument)) continue;
    // An object's array is lent, not copied, since the object outlives the call; an empty
    // object array stands for a new empty array of its size.
    if (qvIsEmpty(argument)) {
      arguments.replace(i, valueClass.plainArrayOf(argument));
    } else {
      arguments.replace(i, valueClass.getData(argument));
    }
  }
}

void dispatch(Mfunction_handle* function, MethodCall const& call) {
  function->dispatch(*call.nlhs, call.plhs, call.nrhs, call.prhs);
  countUnrequestedOutput(call);
}

}  // namespace

void ArgumentSubstitution::replace(std::size_t index, QvArrayHolder argument) {
  arguments_[index] = temporaries_.emplace_back(std::move(argument)).get();
}

void ArgumentSubstitution::convertToClassID(std::size_t index, qvClassID target) {
  if (qvGetTypeID(arguments_[index]) == target) return;
  QvArrayHolder converted;
  int outputs = 1;
  callFromExecutingScope(droGetObjectSystem()->getClassName(target),
                         {call_.caller, &outputs, converted.slot(), 1, &arguments_[index]});
  if (!converted) raiseMissingObject();
  replace(index, std::move(converted));
}

BuiltinMethodInfo::BuiltinMethodInfo(BuiltinValueClassInfo const& valueClass, char const* name)
    : NativeMethodInfo({.name = name, .isFirstArgDispatch = false, .overridesAllSignatures = true},
                       makeCatchAllSignature()),
      valueClass_(valueClass),
      helpText_(varnPrintfIsHot() ? kHelpLink : kHelpReference) {}

void BuiltinMethodInfo::run(MethodCall const& call) {
  callBuiltin(call, Objects::Unwrapped, getName());
}

void BuiltinMethodInfo::callBuiltin(MethodCall const& call, Objects objects,
                                    char const* function) const {
  // The host's function acts for whoever called this method, not for the value class, which would
  // let it reach the class's private Data and keep it from the caller's own private members.
  ZELClientContext const asCaller(call.caller ? call.caller : ZELGetPublicClient(), 1);
  Mdispatcher& dispatcher = *Mdispatcher::pDMain;
  int const index = dispatcher.set_hfuncname_to_funcidx(dispatcher.add_name(function));
  if (objects == Objects::AsTheyAre) {
    return dispatch(dispatcher.lookup_builtin(index, call.nrhs, call.prhs), call);
  }
  ArgumentSubstitution arguments(call);
  unwrapObjects(arguments, call.nrhs, valueClass_);
  MethodCall const plain = arguments.call();
  dispatch(dispatcher.lookup(nullptr, index, plain.nrhs, plain.prhs), plain);
}

void BuiltinMethodInfo::wrapResult(MethodCall const& call, qvArray const* model) const {
  if (!call.plhs[0] || !valueClass_.isInstance(model)) return;
  QvArrayHolder const result(std::exchange(call.plhs[0], nullptr));
  // A deep copy, since copies that share their data share the object too.
  QvArrayHolder wrapped(qvCreateDeepCopy(model));
  if (qvIsEmpty(model) && qvIsEmpty(result.get())) {
    auto const dimensions = dimensionsOf(result.get());
    qvSetDimensions_730(wrapped.get(), dimensions.data(), dimensions.size());
  } else {
    valueClass_.setData(wrapped.get(), result.get());
  }
  call.plhs[0] = wrapped.release();
}

void callFromExecutingScope(char const* function, MethodCall const& call) {
  Mfunction_handle* const found = lookupFunctionBinding(function, call.nrhs, call.prhs);
  CounterBinGuard const timing(droBIN_BUILTIN_CALL);
  dispatch(found, call);
}

}  // namespace zelo
