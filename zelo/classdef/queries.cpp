/*
 * Answers questions about classes, properties and methods that are known to the caller by their
 * general types. Most functions first test whether the argument comes from a class file, and give
 * a neutral answer, such as false, null or no action, if it does not. Running a constructor on an
 * existing object is the exception: it looks the class up by name and raises an error if there is
 * none.
 */
#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/calls/construction.hpp>
#include <zelo/bridge/errors.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classdef/builder.hpp>
#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classdef/members/constructors.hpp>
#include <zelo/classdef/members/destructor.hpp>
#include <zelo/classdef/members/prop_info.hpp>
#include <zelo/classdef/queries.hpp>
#include <zelo/classdef/upcalls.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

// The null test must come first, as typeid of a dereferenced null pointer throws.
bool isMPropInfo(ZELPropInfo const* property) {
  // The class is final, and this is much cheaper than a dynamic_cast.
  return property && typeid(*property) == typeid(MPropInfo);
}

}  // namespace

// Classes

bool isMDefinedClass(ZELClass const* cls) { return toMDefinedClassInfo(cls) != nullptr; }

bool findsObjectInFrame(ZELMethodInfo const& constructor) {
  // The classes are final, and this is much cheaper than a dynamic_cast.
  std::type_info const& type = typeid(constructor);
  // Exact types are compared, so a new kind of constructor that finds its object in the frame has
  // to be added here.
  return type == typeid(MConstructorMI) || type == typeid(MEnumConstructorMI) ||
         type == typeid(MPureEnumConstructorMI);
}

bool isClassBeingDefined(ZELClass const* cls) {
  MDefinedClassInfo const* const info = toMDefinedClassInfo(cls);
  return info && info->isBeingDefined();
}

bool isClassFunction(ZELClass* cls, char const* name) {
  MDefinedClassInfo const* const info = toMDefinedClassInfo(cls);
  return info && info->hasFunctionInfo(name);
}

Mfh_VELKOR_fn* lookupMClassFunction(ZELClass* cls, char const* name, bool inClassFolder) {
  MDefinedClassInfo* const info = toMDefinedClassInfo(cls);
  return info ? info->getClassFileHandle().getFunction(name, inClassFolder) : nullptr;
}

// Like omUnlockClass, this does nothing for other classes, so callers can pair the two without
// asking what kind of class they have.
void omLockClass(ZELClass* cls) {
  if (MDefinedClassInfo* const info = toMDefinedClassInfo(cls)) info->lockClass();
}

void omUnlockClass(ZELClass* cls) {
  if (MDefinedClassInfo* const info = toMDefinedClassInfo(cls)) info->unlockClass();
}

ZELInterfacePtr runConstructorOnObject(ZELNameID const& className, ZELInterfacePtr const& object,
                                       int nrhs, qvArray const** prhs) {
  ZELClass* const cls = checkClassIfNotNull(lookupClassByName(className, true), true);
  if (!cls) raise(InvalidClassMsgException(className));

  // The frame offers `object` to the constructor, so it must exist before the call and outlive the
  // reading of its result.
  ConstructionFrame frame(className, object);
  if (!callConstructorAndNotify(cls, ZELGetPublicClient(), nrhs, prhs)) return {};
  // Skipped when no constructor took the arguments or when one raised, so an unfinished object is
  // not marked as constructed.
  frame.markResultConstructed();
  return omGetFirstElementInterface(frame.result());
}

// Properties

bool canGetPropertyDirectly(ZELPropInfo* property, ZELClassI* cls) {
  // Tested first, because canGetDirectly sets the property up, which can evaluate a Constant's
  // default and raise its errors.
  if (cls && cls->usesCustomMetaClass()) return false;
  return isMPropInfo(property) && static_cast<MPropInfo*>(property)->canGetDirectly();
}

std::optional<PropertySlot> getPropertySlot(ZELPropInfo const* property) {
  if (!isMPropInfo(property)) return std::nullopt;
  auto const& info = static_cast<MPropInfo const&>(*property);
  // Works before the property is set up, since a name from the file counts as well as a held
  // handle: with just a get method named, the slot is {offset, true, false}.
  return PropertySlot{static_cast<int>(info.getOffset()), info.hasGetMethod(), info.hasSetMethod()};
}

void MPropInfo_Compute_Closure(ZELPropInfo* property, std::vector<int>& ids,
                               std::vector<char const*>* names, Mfh_VELKOR_fn** function) {
  // For other properties `*function` is not written, so the caller must give it a value
  // beforehand.
  if (isMPropInfo(property))
    *function = static_cast<MPropInfo*>(property)->computeClosure(ids, names);
}

// Methods

bool isMMethodInfo(ZELMethodInfo const* method) {
  // Unlike the typeid tests above, dynamic_cast also accepts derived types, and it turns null into
  // null.
  return dynamic_cast<MMethodInfo const*>(method) != nullptr;
}

bool isDeleteMethod(ZELMethodInfo const* method) {
  // A null method fails the cast and goes on to isHandleDeleteMethod, which accepts null.
  return dynamic_cast<MDestructorMI const*>(method) || isHandleDeleteMethod(method);
}

bool isMethodSignatureOnly(ZELMethodInfo const* method) {
  auto const* const info = dynamic_cast<MMethodInfo const*>(method);
  return info && info->isSignatureOnly();
}

char const* getMethodFilePath(ZELMethodInfo* method) {
  auto* const info = dynamic_cast<MScopedMethodInfo*>(method);
  return info ? info->getFilePath() : nullptr;
}

Mfh_VELKOR_fn* resolveMethodFunction(ZELMethodInfo* method) {
  // Methods of other kinds, and null, give null here as in getMethodFilePath.
  auto* const info = dynamic_cast<MScopedMethodInfo*>(method);
  return info ? info->resolveFunction() : nullptr;
}

}  // namespace zelo
