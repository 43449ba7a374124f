// What the bridge needs from the folders that build on it.

#pragma once

#include <optional>

#include <zelo/classes/upcalls.hpp>
#include <zelo/core/export.hpp>
#include <zelo/core/fwd.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/host/qv.hpp>
#include <zelo/host/tolpa.hpp>

class Mfh_VELKOR_fn;

namespace zelo {

class ZELClassI;

// Defined in zelo/dispatch. It also defines the gateways that gateways/gateways.hpp marks so.

/// The method metadata array behind a handle to a method, a static method or a package function;
/// null for any other handle.
qvArray* getFunctionOfOpaqueHandle(Mfh_VELKOR_fn* handle);
/// Raises VELKOR:UndefinedFunction. `className` may be null.
[[noreturn]] ZELO_API void droMethodSignatureError(char const* className, char const* methodName);

// Defined in zelo/classdef. Each answers false or null, or does nothing, for a class or a member
// that does not come from a file, and for null. It also defines omLockClass and omUnlockClass.

bool isMDefinedClass(ZELClass const* cls);
/// Whether `constructor` is one of a class file: it finds its object in the construction frame,
/// not in its first output slot.
bool findsObjectInFrame(ZELMethodInfo const& constructor);
/// Whether the builder has begun the class and not finished it.
bool isClassBeingDefined(ZELClass const* cls);
/// Whether `name` is a plain function, rather than a method, of the class's folder.
bool isClassFunction(ZELClass* cls, char const* name);
/// A local function of the class's file or, with `inClassFolder`, a file of its folder.
Mfh_VELKOR_fn* lookupMClassFunction(ZELClass* cls, char const* name, bool inClassFolder);

/// True if the class is gone afterwards. This one serves classes of every origin.
bool clearClassIfUnused(ZELClass* cls);

/// One use of classes by name, from where its outermost road opens it to its end; every road that
/// it takes meanwhile joins it. Within it the user hears once of each changed file that cannot be
/// applied, however many roads reach that file: the build of a class uses each of its
/// superclasses, a lookup that first asks whether the class exists uses it twice, and a load uses
/// each saved class and then its loadobj.
class ClassUse {
 public:
  ClassUse();
  ~ClassUse();
  ClassUse(ClassUse const&) = delete;
  ClassUse& operator=(ClassUse const&) = delete;
};

/// A use of the class by name, which every road that names a class for what it is now takes: the
/// class's file and those of its ancestors are read anew where they have changed and nothing uses
/// them, the user is told of each that cannot be applied yet (once in the open ClassUse, which this
/// opens if there is none), and the class is looked up, with `load` from its file if it has no
/// class yet. It is not finalised by this. Null if there is no such class.
ZELClassI* useClassByName(ZELNameID const& className, bool load);

// The questions below read changed files anew as the use does, but tell the user nothing: the
// dispatcher asks them before a use, and also of names that nothing goes on to use.

/// Clears the class if its file, or that of an ancestor, has changed and nothing uses them; true if
/// it did. Such an ancestor is read again, as refreshClass reads it.
bool clearClassIfChanged(ZELNameID const& className);
struct RefreshedClass {
  ZELClass* cls;  ///< Null if there is no such class, or is none any more.
  bool reloaded;
};
/// The loaded class of that name, of whatever origin, defined anew if its file, or that of an
/// ancestor, has changed and nothing uses them. Each such ancestor is read again as its own use
/// would read it. A class that is not loaded yet is not loaded by this.
RefreshedClass refreshClass(ZELNameID const& className);

/// Whether the stored value is a host array that can be handed out as it is, without events.
bool canGetPropertyDirectly(ZELPropInfo* property, ZELClassI* cls);
struct PropertySlot {
  int offset;  ///< In bytes, within the instance data of the defining class.
  bool hasGetMethod;
  bool hasSetMethod;
};
std::optional<PropertySlot> getPropertySlot(ZELPropInfo const* property);

/// Also true for the built-in delete method of handle.
bool isDeleteMethod(ZELMethodInfo const* method);
bool isMethodSignatureOnly(ZELMethodInfo const* method);
char const* getMethodFilePath(ZELMethodInfo* method);
/// The function that is the method's body as the search path stands now.
Mfh_VELKOR_fn* resolveMethodFunction(ZELMethodInfo* method);

void addPackageFolder(tolDir folder);
void removePackageFolder(tolDir folder);
void onPathClassFolderAdded(tolDir folder);
void onPathFolderRemoved(tolDir folder);

// Defined in zelo/builtin/handle.

/// Defines handle and dynamicprops.
void registerHandleClass();
/// The value 1 defines the tree classes.
void registerTreeClasses(int value);
/// "event.EventData". The first call makes the package `event`.
ZELNameID const& getDefaultEventDataClassName();

// Defined in zelo/builtin/values.

/// A new array with the value that an object of a class derived from `builtinClass` wraps.
qvArray* getBuiltinClassDataCopy(qvArray const* objects, char const* builtinClass);
void registerTimeInfoCommands();

// Defined in zelo/persist. It also defines omLoadZELOInterfaceArray.

/// The new array that stands for `value` in a saved file. Makes `*savedSet` if that is null.
qvArray* saveObjects(qvArray const* value, qvArray** savedSet);
/// The inverse.
qvArray* loadObjects(qvArray const* saved, qvArray** savedSet);

}  // namespace zelo
