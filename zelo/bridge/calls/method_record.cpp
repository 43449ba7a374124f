/*
 * Turns a class and method name, or a package and function name, into a record of the candidates,
 * which later calls choose among. A finalised class is searched directly; any other lookup may
 * load code, so it runs in contexts of its own, and a user error there counts as nothing found.
 * The record remembers the meta-object and, for a class, the generation of its member tables, by
 * which it can later tell that it is out of date. ClassLock relies on the meta-object in the same
 * way when it lets go of a class.
 */
#include <algorithm>
#include <cstring>
#include <utility>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/calls/method_call.hpp>
#include <zelo/bridge/calls/method_record.hpp>
#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/bridge/user_errors.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/package/package_object.hpp>
#include <zelo/classes/package/registry.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/qualified_name.hpp>

namespace zelo {
namespace {

using FoundMethods = std::optional<OpaqueMethodMetaData>;

// An entry can hold methods that are no longer alive, so its mere existence proves nothing. Static
// and instance methods are told apart here: a name with static methods only is not found by an
// instance lookup.
bool hasMethod(MethodEntry const& entry, bool isStatic) {
  ZELMethodListI const& methods = entry.privateAccessMethods();
  return std::any_of(methods.begin(), methods.end(), [&](MethodMember const& method) {
    return method.isAlive() && method.info->isStatic() == isStatic;
  });
}

/// Whether `client`, or else the calling code, belongs to an ancestor of `cls` that has such an
/// instance method.
bool isMethodOfCallingAncestor(ZELClassI& cls, ZELNameID const& name, ZELClient const* client) {
  ZELNameID const& caller = (client ? client : getCallingClient())->getClassName();
  Ancestor const* const ancestor = cls.ancestry().find(caller);
  // A method that is named like its class is the constructor.
  return ancestor && caller != name &&
         hasMethod(ancestor->cls->memberTables().methodTable().lookup(name), false);
}

/// After classOrClassFileExists, which has read the class's changed files anew.
FoundMethods findStaticMethods(ZELNameID const& className, ZELNameID const& name, bool isQuestion) {
  ZELClassI* const cls = checkClassIfNotNull(
      isQuestion ? lookupClassByName(className, false) : useClassByName(className, false), true);
  // The shared entry goes into the record, which thereby keeps it alive for as long as the record
  // or a copy of it lasts.
  auto entry = cls ? cls->memberTables().methodTable().share(name) : nullptr;
  if (!entry || !hasMethod(*entry, true)) return {};
  return OpaqueMethodMetaData(*cls, name, true, std::move(entry));
}

FoundMethods findPackageFunctions(ZELNameID const& packageName, ZELNameID const& name) {
  ZELInterface* const metaPackage = lookupPackageInterfaceByName(packageName, true);
  if (!metaPackage) return {};
  // The record is made first and then asked for its entry, so that the test for a missing function
  // is the same one that a later call makes.
  OpaqueMethodMetaData functions(*metaPackage, packageName, name);
  return functions.entry() ? FoundMethods(std::move(functions)) : std::nullopt;
}

FoundMethods loadAndFindMethods(ZELNameID const& className, ZELNameID const& name, bool isStatic,
                                ZELClient const* client, bool isQuestion) {
  if (isStatic) {
    ClassUse const use;  // The question and the lookup that follows it are one use.
    // A class hides a package of the same name: once the class or its file exists, the package is
    // not tried, even if the class has no such static method.
    return classOrClassFileExists(className.c_str(), true)
               ? findStaticMethods(className, name, isQuestion)
               : findPackageFunctions(className, name);
  }
  // The class of an object, which stays the one it was made with whatever its file says now.
  ZELClassI* const cls = checkClassIfNotNull(lookupClassByName(className, true), true);
  return cls ? findInstanceMethods(*cls, name, client) : std::nullopt;
}

qvArray* toArray(FoundMethods methods) {
  if (!methods) return nullptr;
  return createMetaDataArray(std::make_unique<OpaqueMethodMetaData>(std::move(*methods)));
}

ZELMethodInfo* firstMethodOfClass(ZELNameID const& className, ZELNameID const& methodName) {
  ZELClassI* const cls = lookupClassByName(className, false);
  return cls ? cls->getPrivateAccessMethods(methodName)->firstInfo() : nullptr;
}

}  // namespace

// The constructor test reads the member `methodName_`, which is initialised before it; the
// parameter has been moved from by then. It compares with the class's unqualified name, so a
// package prefix does not matter, and a static method never counts as the constructor.
OpaqueMethodMetaData::OpaqueMethodMetaData(ZELClassI& cls, ZELNameID methodName, bool isStatic,
                                           std::shared_ptr<MethodEntry const> entry)
    : OpaqueMetaData(cls.getName()),
      methodName_(std::move(methodName)),
      metaObject_(cls.metaClassObject()),
      cls_(&cls),
      entry_(std::move(entry)),
      generation_(cls.memberTableGeneration()),
      isStatic_(isStatic),
      isConstructor_(!isStatic && std::strcmp(methodName_.c_str(), cls.getUnqualifiedName()) == 0),
      isFromFile_(isMDefinedClass(&cls)) {}

// `cls_` stays null, which is what marks the record as one of package functions. No entry is
// stored either, as entry() looks it up each time.
OpaqueMethodMetaData::OpaqueMethodMetaData(ZELInterface& metaPackage, ZELNameID packageName,
                                           ZELNameID functionName)
    : OpaqueMetaData(std::move(packageName)),
      methodName_(std::move(functionName)),
      metaObject_(&metaPackage) {}

// Generations are compared for equality: a record made at generation 4 is stale as soon as the
// class is at 5. A package record becomes stale only when its meta-object is destroyed.
bool OpaqueMethodMetaData::isStale() const {
  // The meta-object first: once that is destroyed, the class may have been freed.
  return metaObject_->isDestroyed() ||
         (cls_ && (cls_->isDiscarded() || cls_->memberTableGeneration() != generation_));
}

ZELPackageI* OpaqueMethodMetaData::package() const {
  return cls_ ? toPackageObject(cls_->getPackage()) : packageObjectOf(metaObject_);
}

std::shared_ptr<MethodEntry const> OpaqueMethodMetaData::entry() const {
  if (cls_) return entry_;
  ZELPackageI* const owner = package();
  // An emptied list counts as no function, so a call through an old record finds nothing to run.
  if (!owner || owner->getMethodList(methodName_)->empty()) return nullptr;
  return owner->functionTable().share(methodName_);
}

// For a class that does not come from a file the lock holds null, and locking and unlocking do
// nothing.
ClassLock::ClassLock(ZELClassI* cls) : ClassLock(cls, isMDefinedClass(cls)) {}

void ClassLock::lock() {
  // Kept before the class is locked, because unlock() must not reach the meta-object through a
  // class that may be gone by then.
  metaObject_ = cls_->metaClassObject();
  omLockClass(cls_);
}

void ClassLock::unlock() {
  // Once the meta-object is destroyed, `cls_` may dangle, so the lock is simply forgotten.
  if (!metaObject_->isDestroyed()) omUnlockClass(cls_);
}

FoundMethods findInstanceMethods(ZELClassI& cls, ZELNameID const& name, ZELClient const* client) {
  auto entry = cls.memberTables().methodTable().share(name);
  if (!entry) return {};
  // The caller matters only if no live instance method is found directly and the entry has
  // inherited private ones. The ancestor's own table is then searched, as that is where its
  // private method is listed.
  if (hasMethod(*entry, false) ||
      (entry->hasInheritedPrivate() && isMethodOfCallingAncestor(cls, name, client))) {
    return FoundMethods(std::in_place, cls, name, false, std::move(entry));
  }
  return {};
}

FoundMethods findMethods(ZELNameID const& className, ZELNameID const& methodName, bool isStatic,
                         ZELClient const* client, bool isQuestion) {
  // The usual case runs no user code, and so needs no contexts.
  ZELClassI* const cls = isStatic ? nullptr : findDefinedClass(className);
  // `isQuestion` has no effect on this path, since only static lookups read it.
  if (cls && cls->isFinalized()) return findInstanceMethods(*cls, methodName, client);

  // The caller cannot tell a class that failed to load from a method that does not exist: both
  // give an empty result.
  return unlessUserError(FoundMethods(), [&] {
    LanguageCallGuard const guard;
    return loadAndFindMethods(className, methodName, isStatic, client, isQuestion);
  });
}

qvArray* createMethodMetaDataArray(ZELNameID const& className, ZELNameID const& methodName,
                                   bool isStatic) {
  return toArray(findMethods(className, methodName, isStatic, nullptr, true));
}

qvArray* findMethodForArray(qvArray const* array, char const* methodName) {
  return findMethodForArray(array, ZELNameID(methodName));
}

qvArray* findMethodForArray(qvArray const* array, ZELNameID const& methodName) {
  // Only the name leaves this scope, and the guard ends with it; the lookup below then finds the
  // class again by that name and sets up its own contexts if it needs them. An error, or an array
  // without a class, gives the null name and so a null result.
  ZELNameID const className = unlessUserError(ZELNameID(), [&] {
    LanguageCallGuard const guard;
    ZELClassI const* const cls = omGetArrayClass(array, true);
    return cls ? cls->getName() : ZELNameID();
  });
  return className.isNULL() ? nullptr : createMethodMetaDataArray(className, methodName, false);
}

qvArray* findMethodByQualifiedName(char const* qualifiedName) {
  auto const [className, methodName] = splitQualifiedName(qualifiedName);
  if (className.isNULL() || methodName.isNULL()) return nullptr;
  // The part before the method name may be a class or a package, as a static lookup considers
  // both.
  return createMethodMetaDataArray(className, methodName, true);
}

ZELMethodInfo* findFirstMethod(ZELNameID const& className, ZELNameID const& methodName) {
  if (className.isNULL()) return nullptr;
  // Here the package is tried also when the class exists but lacks the method, unlike in a static
  // lookup by findMethods.
  if (ZELMethodInfo* const method = firstMethodOfClass(className, methodName)) return method;
  ZELPackageI* const package = lookupPackageByName(className);
  return package ? package->getMethodList(methodName)->firstInfo() : nullptr;
}

bool isMethodFirstArgDispatch(ZELNameID const& className, ZELNameID const& methodName) {
  // The answer is false only if a method is found and its first one says so. A missing class, a
  // missing method and a user error all give true.
  return unlessUserError(true, [&] {
    LanguageCallGuard const guard;
    ZELMethodInfo const* const method = firstMethodOfClass(className, methodName);
    return !method || method->isFirstArgDispatch();
  });
}

}  // namespace zelo
