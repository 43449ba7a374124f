#include <vector>

#include <zelo/builtin/values/value_classes/methods.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

using InvalidFunctionHandleMsgException = CatalogError<"VELKOR:class:inputNotValidFunctionHandle",
                                                       Message::ERR_ZELO_INVALID_FUNCTION_HANDLE>;
using WrongFunctionHandleInvocationFormatMsgException =
    CatalogError<"VELKOR:class:wrongFunctionHandleInvokeFormat",
                 Message::ERR_ZELO_WRONG_FUNCTION_HANDLE_INVOCATION_FORMAT>;

bool isPlainHandle(qvArray const* array) { return array->get_class_id() == kQvFunctionHandle; }

}  // namespace

void FunctionHandleCtorMethodInfo::run(MethodCall const& call) {
  if (call.nrhs == 0) return;
  qvArray const* handle = call.prhs[0];
  if (!isPlainHandle(handle)) {
    if (!valueClass().isInstance(handle)) raise(InvalidFunctionHandleMsgException());
    handle = valueClass().getData(handle);
  }
  if (*call.nlhs == 0) return;

  QvArrayHolder copy(qvCreateDeepCopy(handle));
  if (valueClass().isInstance(call.plhs[0])) {
    valueClass().setData(call.plhs[0], copy.get());
  } else {
    call.plhs[0] = copy.release();
  }
  *call.nlhs = 1;
}

void FunctionHandleSubsrefMethodInfo::run(MethodCall const& call) {
  checkSubsrefInputs(call);
  SubscriptKind const kind = classifySubscript(call.prhs[1]);
  if (kind == SubscriptKind::Malformed) return;
  if (kind == SubscriptKind::Dot || !qvIsScalar(call.prhs[0])) {
    return callBuiltin(call, Objects::AsTheyAre, "subsref");
  }
  callHandle(call);
}

void FunctionHandleSubsrefMethodInfo::callHandle(MethodCall const& call) const {
  qvArray const* const object = call.prhs[0];
  qvArray const* const subscripts = call.prhs[1];
  qvArray const* const inputs = qvGetField_730(subscripts, 0, "subs");
  if (!qvIsScalar(subscripts) || (inputs && !qvIsCell(inputs) && !qvIsEmpty(inputs))) {
    raise(WrongFunctionHandleInvocationFormatMsgException());
  }

  // An object that wraps no handle may have a method `invoke` instead.
  qvArray const* const handle = valueClass().getData(object);
  std::vector<qvArray const*> arguments;
  if (qvIsEmpty(handle)) arguments.push_back(object);
  QvArrayHolder const empty(qvCreateDoubleMatrix_730(0, 0));
  for (std::size_t i = 0; inputs && i < qvGetNumberOfElements(inputs); ++i) {
    qvArray const* const input = qvGetCell_730(inputs, i);
    arguments.push_back(input ? input : empty.get());
  }

  int const count = static_cast<int>(arguments.size());
  if (qvIsEmpty(handle)) {
    callFromExecutingScope("invoke", {call.caller, call.nlhs, call.plhs, count, arguments.data()});
  } else {
    qvInvokeFunctionHandle(handle, *call.nlhs, call.plhs, count, arguments.data());
    countUnrequestedOutput(call);
  }
}

void functionHandleFromArgument(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  if (nlhs > 1) qvErrMsg(kQvTooManyOutputs);
  if (nrhs > 1) qvErrMsg(kQvTooManyInputs);
  if (nrhs < 1) qvErrMsg(kQvTooFewInputs);

  qvArray const* const argument = prhs[0];
  if (!isPlainHandle(argument)) {
    if (argument->get_class_id() != kQvOpaque || !qvIsA(argument, "function_handle")) {
      raise(InvalidFunctionHandleMsgException());
    }
    if (!qvIsScalar(argument)) {
      raiseMessageError("VELKOR:class:inputMustBeScalar", Message::ERR_ZELO_MUST_BE_SCALAR);
    }
  }
  plhs[0] = qvCreateDeepCopy(omGetUnderlyingArray(argument));
}

}  // namespace zelo
