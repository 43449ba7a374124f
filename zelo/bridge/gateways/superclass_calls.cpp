// What the code in a class file asks for while it runs. Whose code that is follows from the path of
// the running function.

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/calls/construction.hpp>
#include <zelo/bridge/calls/function_handles.hpp>
#include <zelo/bridge/calls/language_call.hpp>
#include <zelo/bridge/errors.hpp>
#include <zelo/bridge/gateways/gateways.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/method_info.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {
namespace {

ZELNameID nameIn(qvArray const* text) { return qvArrayToStdString(text).c_str(); }

/// The superclass's name that a constructor gives, interned. Each construction of a class gives
/// the same text, so the last one is kept, as the characters of the array: the same characters
/// make the same text, which needs no making then.
ZELNameID superclassNameIn(qvArray const* text) {
  static std::u16string lastCharacters;
  static KeptClassName lastName;
  bool const isText = text && qvIsChar(text) && !qvIsEmpty(text);
  std::u16string_view const characters =
      isText ? std::u16string_view(qvGetData<qvChar>(text), text->element_count)
             : std::u16string_view();
  if (isText && characters == lastCharacters) {
    if (ZELNameID kept = lastName.get(); !kept.isNULL()) return kept;
  }
  ZELNameID name = nameIn(text);
  lastName.keep(name);
  lastCharacters = characters;
  return name;
}

qvArray* constructionResult() {
  ConstructionFrame const* const frame = ConstructionFrame::current();
  return frame ? frame->result() : nullptr;
}

/// Whether constructionResult() would not be null. Makes nothing.
bool hasConstructionResult() {
  ConstructionFrame const* const frame = ConstructionFrame::current();
  return frame && frame->hasResult();
}

/// Whether code of the class `executing` works on the object of the current construction: it is
/// code of that object's class or of a superclass. Code of any other class that runs meanwhile,
/// such as a static method that the constructor calls, makes an object of its own.
bool buildsConstructionResult(ZELNameID const& executing) {
  if (!hasConstructionResult()) return false;
  ZELNameID const& built = ConstructionFrame::current()->className();
  if (executing.isNULL() || executing == built) return true;
  ZELClassI* const cls = lookupClassByName(built, false);
  return cls && cls->isSubclass(executing);
}

qvArray* fillConstructionResult() {
  ConstructionFrame::current()->fill();
  return copyConstructionResult();
}

/// Whether the running function is a method of that name, whether in a class file or in its own.
bool isExecutingMethod(ZELNameID const& method) {
  Mfh_VELKOR_fn const* const function = executingFunction();
  char const* const name = function ? orEmpty(function->get_hfuncname()) : "";
  char const* const dot = std::strrchr(name, '.');
  return method.view() == (dot ? dot + 1 : name);
}

/// The class `name`, finalised. Raises unless the running code belongs to a subclass of it.
ZELClassI& requireSuperclass(ZELNameID const& name) {
  ZELNameID const callerName = executingClassName();
  ZELClassI* const caller = lookupClassByName(callerName, false);
  if (!caller) raiseMessageError("VELKOR:internal:noclass", Message::ERR_ZELO_NO_CLASS, callerName);
  if (!caller->isSubclass(name)) throwRequireSuperclass(callerName.c_str(), name.c_str());

  ZELClassI* const superclass = checkClassIfNotNull(lookupClassByName(name, false), true);
  if (!superclass) raise(InvalidSuperclassMsgException(name));
  return *superclass;
}

}  // namespace

void createConstructedObject(int, qvArray** plhs, int, qvArray const**) {
  ZELNameID const name = executingClassName();
  std::optional<ConstructionFrame> ownFrame;
  if (!buildsConstructionResult(name)) {
    ZELClassI* const cls = lookupClassByName(name, false);
    if (!cls) raiseMessageError("VELKOR:class:ParseError", Message::ERR_ZELO_PARSE_ERROR);
    if (isClassBeingDefined(cls)) raise(RecursiveDefinitionMsgException(name));
    cls->checkClass(true);
    if (cls->isAbstract()) raise(AbstractClassMsgException(name));
    ownFrame.emplace(name);
  }
  plhs[0] = fillConstructionResult();
  // No construction outside is left to finish the object, so it is finished here.
  if (ownFrame) ownFrame->markResultConstructed();
}

void superclassMethodHandle(int, qvArray** plhs, int nrhs, qvArray const** prhs) {
  if (nrhs < 2) qvErrMsg(kQvTooFewInputs);
  ZELNameID const methodName = nameIn(prhs[0]);
  ZELNameID const superclassName = nameIn(prhs[1]);
  ZELClassI* const superclass = lookupClassByName(superclassName, false);
  ZELClassI* const caller = lookupClassByName(executingClassName(), false);
  if (superclass && !caller) {
    raiseMessageError("VELKOR:class:InvalidBaseClassCall",
                      Message::ERR_ZELO_INVALID_BASE_CLASS_CALL);
  }
  if (!superclass || !caller->isSubclass(superclassName)) {
    raiseMessageError("VELKOR:class:InvalidBaseClass", Message::ERR_ZELO_INVALID_BASE_CLASS,
                      superclassName);
  }
  ZELMethodInfo const* const method =
      superclass->getProtectedAccessMethods(methodName)->firstInfo();
  if (!method) {
    raiseMessageError("VELKOR:class:InvalidBaseClassMethod",
                      Message::ERR_ZELO_INVALID_BASE_CLASS_METHOD, methodName, superclassName);
  }
  if (!isExecutingMethod(methodName)) {
    raiseMessageError("VELKOR:class:DifferentBaseClassMethod",
                      Message::ERR_ZELO_DIFFERENT_BASE_CLASS_METHOD);
  }
  plhs[0] = createMethodFunctionHandle(
      superclassName, methodName.c_str(),
      {.inClassFolder = isMethodSignatureOnly(method), .isStatic = method->isStatic()});
}

void callSuperclassConstructor(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  bool const hasObject = nrhs > 0 && !qvIsChar(prhs[0]);
  int const firstArgument = hasObject ? 2 : 1;
  if (nrhs < firstArgument) qvErrMsg(kQvTooFewInputs);
  ZELNameID const name = superclassNameIn(prhs[firstArgument - 1]);
  int const count = nrhs - firstArgument;

  ZELClassI& superclass = requireSuperclass(name);
  bool const fits =
      superclass.getConstructors()->empty()
          ? count == 0
          : callClassConstructor(&superclass, getCallingClient(), count, prhs + firstArgument);
  if (!fits) throwNoMatchingSuperConstructor(name.c_str());

  if (nlhs > 0) {
    plhs[0] = copyConstructionResult();
  } else if (hasObject && constructionResult()) {
    // The host passes the constructor's own variable, for it to be updated.
    qvMoveCopyOntoHeader(const_cast<qvArray*>(prhs[0]), constructionResult());
  }
}

void finishConstruction(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  if (nrhs < 1) qvErrMsg(kQvTooFewInputs);
  bool const stillInFrame = hasConstructionResult();
  setConstructionResult(prhs[0]);
  if (stillInFrame) ConstructionFrame::current()->markResultConstructed();
  if (nlhs > 0) plhs[0] = qvCreateSharedDataCopy(prhs[0]);
}

}  // namespace zelo
