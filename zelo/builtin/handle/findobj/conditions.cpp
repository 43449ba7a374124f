/*
 * Decides whether one object meets one condition of a findobj query. Property conditions resolve
 * the name on the object at hand, read the current value as the caller and leave the comparison to
 * `matches`, which the subclasses replace. Function conditions build one argument, call the handle
 * and judge its output. Both kinds turn errors into "no match" through tolerateErrors. The class
 * tests are plain functions that a template in the header plugs in.
 */
#include <zelo/bridge/calls/language_call.hpp>
#include <zelo/builtin/handle/findobj/conditions.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/method_info.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/tolerate.hpp>
#include <zelo/core/type_capabilities.hpp>
#include <zelo/objects/property_access.hpp>
#include <zelo/types/held_value.hpp>

namespace zelo {
namespace {

/// What a function's output counts as. It ought to be a logical scalar.
bool isTrueAnswer(qvArray const* answer) {
  if (!answer || answer->get_class_id() == kQvNone) return false;
  if (qvIsLogicalScalar(answer)) return qvIsLogicalScalarTrue(answer);
  // Anything but a logical scalar warns, and may still count: a numeric 3 is true, while 0, [1 1]
  // and text are false.
  issueMessageWarning("VELKOR:findobj:FunctionHandleReturnValue",
                      Message::ERR_ZELO_FINDOBJ_FUNCTION_RETURN_VALUE);
  return qvIsNumeric(answer) && qvIsScalar(answer) && qvGetScalar(answer) != 0;
}

}  // namespace

bool LeafExpression::accept(ZELInterfacePtr const& object) {
  ErrorModeGuard const quiet(kQvErrorModeOff);
  // Resolved anew for each object, since objects of different classes can have different
  // properties for the same partial name. An object without a match fails here quietly.
  if (!pair_->resolvePartialPropertyName(object, caller_, /*raiseErrors=*/false)) return false;

  // The values are alternatives: the first that matches ends the loop, and a pair without values
  // matches nothing.
  for (std::size_t index = 0; index < pair_->getValueCount(); ++index) {
    auto const test = [&] { return acceptValue(index, object); };
    // An error counts against this value alone, so a later one can still match.
    if (absorbsInternalErrors() ? tolerateErrors<std::exception>(test) : tolerateErrors(test))
      return true;
  }
  return false;
}

bool LeafExpression::acceptValue(std::size_t index, ZELInterfacePtr const& object) {
  // Set access is not checked, because the value is compared and not stored.
  ZELValue const wanted = pair_->getValue(index, object, caller_, /*checkSetAccess=*/false);
  ZELDataTypePtr const type = zeliToProp(pair_->resolvedProperty())->getDataType();
  PropertyLoan const current(caller_, object, pair_->resolvedProperty());
  // Held while compared: the comparison runs get methods of the objects inside, which may write
  // the property.
  HeldValue const held(*type, current.value());
  return matches(type, held.value(), wanted);
}

bool LeafExpression::matches(ZELDataTypePtr const& type, ZELValue current, ZELValue wanted) {
  return type->isEqual(current, wanted);
}

bool RegexpExpression::matches(ZELDataTypePtr const& type, ZELValue current, ZELValue wanted) {
  if (auto const* const comparison = RegexpComparison::get(type)) {
    return comparison->regexpMatch(current, wanted);
  }
  // The flag belongs to this node, so a query with two such pairs can warn twice, but not once per
  // object.
  if (!std::exchange(warned_, true)) {
    ZELPropInfo const* const property = zeliToProp(pair().resolvedProperty());
    issueMessageWarning("VELKOR:findobj:noregexp", Message::WARN_ZELO_FINDOBJ_NOREGEXP,
                        property ? property->getName() : pair().name().c_str());
  }
  return type->isEqual(current, wanted);
}

bool NoCaseExpression::matches(ZELDataTypePtr const& type, ZELValue current, ZELValue wanted) {
  auto const* const comparison = CaseInsensitiveComparison::get(type);
  return comparison ? comparison->isEqualIgnoreCase(current, wanted)
                    : type->isEqual(current, wanted);
}

bool FunctionHandleExpression::accept(ZELInterfacePtr const& object) {
  return tolerateErrors([&] {
    QvArrayHolder argument(makeArgument(object));
    QvArrayHolder answer;
    // Asks for one output. The holders own both arrays, so they are released even if the call
    // throws.
    invokeFunctionHandle(function_, 1, answer.slot(), 1, argument.slot());
    return isTrueAnswer(answer.get());
  });
}

qvArray* FunctionHandleExpression::makeArgument(ZELInterfacePtr const& object) {
  return omCreateZELOScalarFromInterface(object);
}

qvArray* FunctionValueExpression::makeArgument(ZELInterfacePtr const& object) {
  return pair_.getCurrentValueArray(object, caller_);
}

bool isExactClass(ZELClass& cls, ZELInterfacePtr const& metaClass) {
  // The address of `cls` is not null, so a null class on the right simply compares unequal.
  return &cls == zeliToClass(metaClass);
}

bool isClassOrSubclass(ZELClass& cls, ZELInterfacePtr const& metaClass) {
  // Unlike isExactClass, this dereferences the result, hence the null test.
  ZELClass const* const wanted = zeliToClass(metaClass);
  return wanted && cls.isSubclass(wanted->getName());
}

bool hasMethod(ZELClass& cls, ZELNameID const& name) {
  return cls.getPrivateAccessMethods(name)->getMethods().hasMoreElements();
}

bool hasEvent(ZELClass& cls, ZELNameID const& name) { return !cls.getEvent(name).isNULL(); }

bool PropertyExpression::accept(ZELInterfacePtr const& object) {
  // Resolution accepts abbreviations, so the full name is compared afterwards: "Vis" may resolve
  // to Visible but is rejected, while "visible" passes. Resolving as the public client keeps the
  // answer independent of who calls findobj.
  ZELPropInfo const* const property = zeliToProp(
      pair_.resolvePartialPropertyName(object, ZELGetPublicClient(), /*raiseErrors=*/false));
  return property && property->isVisible() &&
         compareTextNoCase(property->getName(), pair_.name().c_str()) == 0;
}

}  // namespace zelo
