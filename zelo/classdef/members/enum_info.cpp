#include <functional>
#include <numeric>
#include <vector>

#include <zelo/bridge/calls/method_call.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classdef/errors.hpp>
#include <zelo/classdef/members/enum_info.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {
namespace {

/// The elements of `arguments` if that is a cell array. They are good for the current context.
std::vector<qvArray const*> unpackArguments(qvArray const* arguments) {
  std::vector<qvArray const*> inputs;
  if (!arguments || !qvIsCell(arguments)) return inputs;
  for (std::size_t i = 0; i < qvGetNumberOfElements(arguments); ++i) {
    qvArray const* const element = qvGetCell_730(arguments, i);
    inputs.push_back(element ? element : qvCreateDoubleMatrix_730(0, 0));
  }
  return inputs;
}

/// One object may wrap a whole array; then its class has a method "size" that says so.
bool isScalarMember(qvArray const* member) {
  if (!member || !qvIsScalar(member)) return false;

  QvContextGuard const temporaries;
  QvArrayHolder const method(findMethodForArray(member, "size"));
  if (!method) return true;
  QvArrayHolder size;
  invokeOpaqueMethod(method.get(), false, member, 1, size.slot(), 0, nullptr, ZELGetPublicClient());
  if (!size || qvIsEmpty(size.get())) return true;

  qvArray const* const extents = qvMustBe(size.get(), kQvDouble);
  double const* const first = qvGetData<double>(extents);
  return std::accumulate(first, first + qvGetNumberOfElements(extents), 1.0, std::multiplies()) ==
         1.0;
}

}  // namespace

qvArray* MEnumInfo::getValue() {
  if (!valueComputed_) computeValue();
  return ZELGenericEnumI::getValue();
}

void MEnumInfo::computeValue() {
  if (valueInProgress_) raise(RecursiveDefinitionMsgException(classInfo_.getClassName()));
  MClassLock const lock(classInfo_);
  ScopedValue const inProgress(valueInProgress_, true);

  QvArrayHolder const member = construct(evaluateInClass(classInfo_, argumentText_).get());
  if (!isScalarMember(member.get())) {
    raiseMessageError("VELKOR:class:EnumMustBeScalar", Message::ERR_ZELO_ENUM_MUST_BE_SCALAR,
                      classInfo_.getClassName(), getName());
  }
  setValue(member.get());
  valueComputed_ = true;
}

QvArrayHolder MEnumInfo::construct(qvArray const* argumentValue) const {
  QvContextGuard const temporaries;
  std::vector<qvArray const*> inputs = unpackArguments(argumentValue);
  ScopedValue const making(classInfo_.makingMember(), true);
  try {
    return QvArrayHolder::persistent(
        omConstructObjectWithClient(classInfo_.getClassName(), static_cast<int>(inputs.size()),
                                    inputs.data(), classInfo_.getClient()));
  } catch (Quorvane::System::IUserException const& error) {
    if (error.GetID() == "VELKOR:minrhs") {
      raiseMessageError("VELKOR:class:EnumValueMissing", Message::ERR_ZELO_ENUM_VALUE_MISSING,
                        classInfo_.getClassName(), getName());
    }
    qvErrMsgIdAndTxt(error.GetID().c_str(), "%s", error.GetMessageTxt().c_str());
  }
}

}  // namespace zelo
