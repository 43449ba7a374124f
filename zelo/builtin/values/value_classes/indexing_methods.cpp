#include <zelo/bridge/object_functions.hpp>
#include <zelo/builtin/values/value_classes/methods.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/text.hpp>
#include <zelo/dispatch/dominant_class.hpp>

namespace zelo {
namespace {

/// (class, class, value class, help text)
using SubsrefBuiltinSubClassWithPropertyMsgException =
    CatalogError<"VELKOR:class:InvalidSubsref",
                 Message::ERR_ZELO_SUBSREF_BUILTIN_CLASS_WITH_PROPERTY>;
/// (class, class, value class, help text)
using CatBuiltinSubClassWithPropertyMsgException =
    CatalogError<"VELKOR:class:InvalidConcatenate",
                 Message::ERR_ZELO_CAT_BUILTIN_CLASS_WITH_PROPERTY>;

bool isObjectArray(qvArray const* array) { return array->get_class_id() == kQvOpaque; }

/// Nobody can tell what the properties of a part of such an object, or of several joined, should
/// be. The value class's own `Data` is private, and so not among a subclass's properties.
bool definesProperties(char const* className) {
  ZELClassI* const cls = lookupClassByName(className, /*load=*/false);
  return cls && cls->getAllProperties().hasMoreElements();
}

/// What the new elements become when an assignment of `value` makes an array grow: the answer of
/// its class's getDefaultValue, or the first member of an enumeration, or nothing.
QvArrayHolder findFiller(qvArray const* value, ZELClient const* caller) {
  ZELNameID const className(qvGetClassName(value));
  QvArrayHolder filler;
  if (omCallMethod(className, knownName<"getDefaultValue">(), caller, 1, filler.slot(), 0, nullptr,
                   /*isStatic=*/true)) {
    if (!filler || !qvIsScalar(filler.get())) {
      raiseMessageError("VELKOR:class:NonscalarDefault", Message::ERR_ZELO_NONSCALAR_DEFAULT_OBJECT,
                        className);
    }
    return filler;
  }

  ZELClass* const cls = lookupClassByName(className, /*load=*/false);
  if (!cls || !cls->isEnumeration()) return {};
  ZELIterator members = cls->getEnumerations();
  if (!members.hasMoreElements()) return {};
  return QvArrayHolder::sharedCopyOf(zeliToEnum(members.nextElement())->getValue());
}

}  // namespace

SubscriptKind classifySubscript(qvArray const* subscripts) {
  qvArray const* const type = qvGetField_730(subscripts, 0, "type");
  if (!type || !qvIsChar(type) || qvGetFieldNumber(subscripts, "subs") < 0) {
    return SubscriptKind::Malformed;
  }
  bool const isDot = qvIsScalar(type) && *qvGetData<qvChar>(type) == u'.';
  return isDot ? SubscriptKind::Dot : SubscriptKind::ParenthesesOrBraces;
}

void checkSubsrefInputs(MethodCall const& call) {
  if (call.nrhs > 2) qvErrMsg(kQvTooManyInputs);
  if (call.nrhs < 2) qvErrMsg(kQvTooFewInputs);
}

void SubsrefMethodInfo::run(MethodCall const& call) {
  checkSubsrefInputs(call);
  qvArray const* const source = call.prhs[0];
  SubscriptKind const kind = classifySubscript(call.prhs[1]);
  if (kind == SubscriptKind::Dot) return callBuiltin(call, Objects::AsTheyAre, "subsref");

  if (kind == SubscriptKind::ParenthesesOrBraces && isObjectArray(source)) {
    char const* const className = qvGetClassName(source);
    if (definesProperties(className)) {
      raise(SubsrefBuiltinSubClassWithPropertyMsgException(className, className,
                                                           valueClass().getName(), helpText()));
    }
  }
  callBuiltin(call, Objects::Unwrapped, "subsref");
  wrapResult(call, source);
}

void SubsasgnMethodInfo::run(MethodCall const& call) {
  constexpr std::size_t kTarget = 0;
  constexpr std::size_t kValue = 2;
  if (*call.nlhs > 1) qvErrMsg(kQvTooManyOutputs);
  if (call.nrhs < 3) qvErrMsg(kQvTooFewInputs);

  qvArray const* const target = call.prhs[kTarget];
  // Left as double, the [] of `x = []; x(3) = object` would have a say in the type of the result.
  if (!isObjectArray(target) && qvIsEmpty(target)) {
    qvSetArrayType(const_cast<qvArray*>(target), valueClass().classID());
  }

  bool const isDot = classifySubscript(call.prhs[1]) == SubscriptKind::Dot;
  ArgumentSubstitution arguments(call);
  // The result is an object of one class, and so wraps an array of its type: the part that is not
  // yet of that class goes through it first, as the parts of a concatenation do.
  if (!isDot && isObjectArray(target)) {
    arguments.convertToClassID(kValue, qvGetTypeID(target));
  } else if (!isDot && !qvIsEmpty(target) && valueClass().isInstance(call.prhs[kValue])) {
    arguments.convertToClassID(kTarget, qvGetTypeID(call.prhs[kValue]));
  }
  // Only an indexed assignment can make the array grow.
  QvArrayHolder const filler = isDot ? QvArrayHolder() : findFiller(arguments[kValue], call.caller);
  if (filler) arguments.append(filler.get());

  callBuiltin(arguments.call(), isDot ? Objects::AsTheyAre : Objects::Unwrapped,
              filler ? "_subsasgnwithfiller" : "subsasgn");
  if (isDot) return;
  qvArray const* const converted = arguments[kTarget];
  wrapResult(call,
             isObjectArray(converted) && !qvIsEmpty(converted) ? converted : arguments[kValue]);
}

void CatMethodInfo::run(MethodCall const& call) {
  if (call.nrhs == 0) return callBuiltin(call, Objects::AsTheyAre, getName());

  qvClassID const dominant = findDominantClassID(call.nrhs, call.prhs);
  char const* const className = droGetObjectSystem()->getClassName(dominant);
  if (dominant > kQvObject && definesProperties(className)) {
    raise(CatBuiltinSubClassWithPropertyMsgException(className, className, valueClass().getName(),
                                                     helpText()));
  }

  ArgumentSubstitution arguments(call);
  qvArray const* model = nullptr;
  int const firstPart = compareText(getName(), "cat") == 0 ? 1 : 0;  // After the dimension.
  for (int i = firstPart; i < call.nrhs; ++i) {
    arguments.convertToClassID(i, dominant);
    if (!model && !qvIsEmpty(arguments[i])) model = arguments[i];
  }
  callBuiltin(arguments.call(), model ? Objects::Unwrapped : Objects::AsTheyAre, getName());
  wrapResult(call, model);
}

}  // namespace zelo
