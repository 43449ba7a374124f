/*
 * Defines the abstract class gxsetget and what its methods have in common. registerGxsetgetClass
 * adds the class description, whose populateClass attaches the methods. The two printing methods
 * share one `run`, which asks the subclass's `describe` for a struct and shows it. The helpers at
 * the end turn an array into its class or a live element, or raise, so callers need no null tests.
 */
#include <utility>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/builtin/handle/heterogeneous/heterogeneous_array.hpp>
#include <zelo/builtin/values/errors.hpp>
#include <zelo/builtin/values/setget/setget.hpp>
#include <zelo/builtin/values/shown_properties.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/object_end.hpp>
#include <zelo/core/upcalls.hpp>
#include <zelo/host/sendra.hpp>

namespace zelo {
namespace {

constexpr char kClassName[] = "gxsetget";

struct SetGetClassInfo final : BuiltinClassInfo {
  SetGetClassInfo()
      : BuiltinClassInfo({.name = kClassName,
                          .description = "Implement GX-style set & get behavior for VELKOR objects",
                          .isAbstract = true}) {}

  void populateClass(ZELClass* cls, ZELClient const*) override {
    cls->addMethod(new SetMI);
    cls->addMethod(new GetMI);
    cls->addMethod(new SetDispMI);
    cls->addMethod(new GetDispMI);
  }
};

}  // namespace

void registerGxsetgetClass() {
  // The flag is set before the class is added, so a repeated call adds nothing.
  static bool registered = false;
  if (!std::exchange(registered, true)) ZELClass::addGlobalClass(new SetGetClassInfo);
}

// Inputs and outputs are declared as variable in number, so the limits are left to each `run`.
SetGetBaseMI::SetGetBaseMI(char const* name)
    : NativeMethodInfo({.name = name, .isFirstArgDispatch = false},
                       {.inputs = {{nullptr, kClassName}, {nullptr, "any"}},
                        .outputs = {{nullptr, "any"}},
                        .varargin = true,
                        .varargout = true}) {}

SetDispGetDispBaseMI::SetDispGetDispBaseMI(char const* name, Message nothingLabel)
    : NativeMethodInfo({.name = name, .isFirstArgDispatch = false},
                       {.inputs = {{nullptr, kClassName}}}),
      nothingLabel_(nothingLabel) {}

void SetDispGetDispBaseMI::run(MethodCall const& call) {
  if (*call.nlhs > 0) qvErrMsg(kQvTooManyOutputs);
  if (call.nrhs > 1) qvErrMsg(kQvTooManyInputs);
  if (call.nrhs < 1) qvErrMsg(kQvTooFewInputs);

  QvArrayHolder const description = describe(call.prhs[0], call.caller);
  // GetDispMI answers [] for no objects, so the description need not be a struct.
  if (qvGetNumberOfFields(description.get()) > 0) return callDisp(description.get());
  varnPrintf("%s%s%s", GetNewline(),
             formatCatalogMessage(nothingLabel_, qvGetClassName(call.prhs[0])).c_str(),
             GetNewline());
}

ZELInterfacePtr requireLiveElement(qvArray const* objects, std::size_t index) {
  auto const elements = objectElements(objects);
  // The bounds test must come first, as it keeps elements[index] from being read past the end. The
  // liveness test below in turn relies on the element not being null.
  if (index >= elements.size() || !elements[index]) raiseMissingObject();
  if (hasLeftItsClass(*elements[index])) raiseInvalidHandle();
  return elements[index].get();
}

// Code that may have run user code since should ask again rather than keep the reference, as
// getPropertySetValues does.
ZELClass& requireArrayClass(qvArray const* objects) {
  ZELClass* const cls = checkClassIfNotNull(omGetArrayClass(objects, /*load=*/true), true);
  if (!cls) raiseInvalidHandle();
  return *cls;
}

void checkHeterogeneousProperty(qvArray const* objects, char const* name) {
  // Other arrays pass with the name untested; an unknown name is then found out when it is looked
  // up.
  if (!qvIsHeterogeneousArray(objects) || omIsPropertyOfHeterogeneousArrayClass(objects, name)) {
    return;
  }
  char const* const className = qvGetClassName(objects);
  raiseMessageError("VELKOR:class:InvalidHeterogeneousProperty",
                    Message::ERR_ZELO_HETARRAY_INVALID_PROPERTY, name, className, className);
}

}  // namespace zelo
