/*
 * Finds the property that a name given as text designates in a class, and lets the class settle an
 * ambiguous abbreviation. findClassProperty asks lookUpProperty first and turns to the filter
 * method only when that reports an ambiguity. The filter is an abstract built-in class with one
 * hidden method, which a subclass implements and which is called back with the object and the
 * name. What the filter leaves open becomes an error, except in findClassPropertyQuietly, which
 * never calls it.
 */
#include <zelo/bridge/arrays/property_access.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/builtin/handle/property_pairs/partial_names.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/tolerate.hpp>
#include <zelo/core/upcalls.hpp>

namespace zelo {
namespace {

constexpr Literal kFilterClass = "PartialPropNameFilter";
constexpr Literal kFilterMethod = "filterAmbiguousPropName";

/// A subclass answers with the full name that an ambiguous one stands for, or with an empty value.
struct FilterMI final : NativeMethodInfo {
  // The output is declared as "any", so the signature does not enforce text.
  // applyPartialPropNameFilter checks the answer itself.
  FilterMI()
      : NativeMethodInfo({.name = kFilterMethod.text,
                          .isFirstArgDispatch = false,
                          .isAbstract = true,
                          .isVisible = false},
                         {.inputs = {{nullptr, kFilterClass.text}, {nullptr, "any"}},
                          .outputs = {{nullptr, "any"}}}) {}

  void run(MethodCall const& call) override { *call.nlhs = 0; }
};

struct PartialPropFilterClassInfo final : BuiltinClassInfo {
  PartialPropFilterClassInfo()
      : BuiltinClassInfo({.name = kFilterClass.text,
                          .description = "Interface class for specialized property handling in set "
                                         "and get calls with ambiguous property names.",
                          .isHidden = true,
                          .isAbstract = true}) {}

  bool isPropertyTruncationAllowed() const override { return true; }
  void populateClass(ZELClass* cls, ZELClient const*) override { cls->addMethod(new FilterMI); }
};

// Null means that the filter has not settled the name, whether because the class has none, because
// it declined, or because the class has no property of the name it gave. findClassProperty treats
// these alike.
ZELInterfacePtr applyPartialPropNameFilter(ZELClass& cls, ZELClient const* caller,
                                           ZELInterface* object, char const* name) {
  if (!cls.isSubclass(knownName<kFilterClass>())) return {};

  QvArrayHolder const objectArray(omCreateZELOScalarFromInterface(object));
  QvArrayHolder const nameArray(qvCreateString(name));
  // The order is that of the declared inputs: the object, then the name as it was written.
  qvArray const* inputs[] = {objectArray.get(), nameArray.get()};
  QvArrayHolder answer;
  omCallMethod(cls.getName(), knownName<kFilterMethod>(), caller, 1, answer.slot(), 2, inputs,
               /*isStatic=*/false);

  // Emptiness is tested before the class, so a filter may decline with [] although that is not
  // text. Only a non-empty answer has to be char.
  if (!answer || qvIsEmpty(answer.get())) return {};
  if (!qvIsChar(answer.get())) {
    raiseMessageError("VELKOR:class:InvalidReturnValue", Message::ERR_ZELO_INVALID_RETURN_VALUE,
                      kFilterMethod.text, qvGetClassName(answer.get()), "char");
  }
  // The answer is looked up directly in the class and does not go back to the filter, so a filter
  // cannot cause a loop by answering with another ambiguous name.
  return cls.getProperty(qvArrayToStdString(answer.get()).c_str());
}

}  // namespace

// Puts the filter class among the global classes, where program classes can derive from it. The
// lookup recognises such classes by this name.
void registerPartialPropNameFilterClass() {
  ZELClass::addGlobalClass(new PartialPropFilterClassInfo);
}

PropertyLookup findClassProperty(ZELInterfacePtr const& object, ZELClass* cls,
                                 ZELClient const* caller, char const* name) {
  PropertyLookup found = lookUpProperty(*cls, object.get(), name, caller);
  // Returns a match and a plain miss alike; a miss has a null property and is left to the caller.
  // Only an ambiguity goes on to the filter.
  if (found.property || !found.ambiguous) return found;

  ZELInterfacePtr chosen = applyPartialPropNameFilter(*cls, caller, object, name);
  if (!chosen) raiseAmbiguousProperty(name, cls->getUnqualifiedName());
  // The name must be read before `chosen` is moved into the result, which leaves nothing to read
  // it from.
  ZELNameID chosenName(zeliToProp(chosen)->getName());
  return {.property = std::move(chosen), .name = std::move(chosenName)};
}

PropertyLookup findClassPropertyQuietly(ZELInterfacePtr const& object, ZELClass* cls,
                                        ZELClient const* caller, char const* name) {
  // The filter is code of the program's own class and could raise errors or have effects, so it is
  // not run here.
  return tolerateErrors([&] { return lookUpProperty(*cls, object.get(), name, caller); });
}

ZELInterfacePtr findSetGetProperty(ZELInterfacePtr const& object, ZELClass* cls,
                                   ZELClient const* caller, char const* name) {
  ZELInterfacePtr property = findClassProperty(object, cls, caller, name).property;
  if (!property) raisePropertyNotFound(name, cls->getName().c_str());
  return property;
}

void raisePropertyNotFound(char const* name, char const* className) {
  raiseMessageError("VELKOR:class:PropertyNotFound", Message::ERR_ZELO_SETGET_PROPERTY_NOT_FOUND,
                    name, className, className);
}

}  // namespace zelo
