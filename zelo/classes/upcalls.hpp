#pragma once

// What class objects need from the folders that build on them.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/fwd.hpp>
#include <zelo/core/interface.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/core/value.hpp>
#include <zelo/host/drosk/object_system.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

class ZELClassI;

// Defined in zelo/objects.

/// Makes a bare object of the class, to which nobody holds a reference yet.
using InstanceFactory = ZELInterface* (*)(ZELClass* cls);
/// The factory of the layout for such objects; null for a connectivity that has none.
InstanceFactory selectInstanceFactory(ZELConnectivity connectivity, std::size_t dataClassCount,
                                      bool isHandle);
/// The factory of handles with tree links and one word of data. It does not look at the class.
ZELInterface* createSingleDataTreeNode(ZELClass* cls);
void markInstanceDataCreated(ZELInterface& object);
/// The zeroed bytes that the object's own allocation has after its layout for a data block, if
/// they are `size` many; else null.
void* inlineInstanceBlock(ZELInterface& object, std::size_t size);
/// The size of those bytes if `block` begins them; else 0.
std::size_t inlineInstanceBlockSize(ZELInterface const& object, void const* block);
/// The words that hold the object's native data, one for each class of its ancestry that has
/// some, in the order of instanceDataClasses. They are found without the object's class.
std::span<void*> instanceDataWords(ZELInterface& object);
void markConstructed(ZELInterface& object);
/// False if ZELInterface::notify would tell nobody, whatever the event.
bool hasListeners(ZELInterface const& object);
/// Whether the object has one reference in all, of either kind.
bool hasSingleReference(ZELInterface const& object);
/// Whether host arrays or native holders refer to the object, rather than other objects and the
/// values of class members alone.
bool hasExternalReferences(ZELInterface const& object);
/// ZELInterface::setPropertyValue without its access test.
void setPropertyValueUnchecked(ZELInterface& object, ZELInterfacePtr const& property,
                               ZELValue value);
/// To be called before a value that can hold objects is stored in one of the object's slots.
void noteStoredValueChange(ZELInterface& object) noexcept;
/// To be called before a change of what the cycle walk sees of every object of some class: the
/// properties that are walked, or the type through which their values are read.
void forgetRememberedGroups() noexcept;

// Defined in zelo/bridge.

/// The meta.class object of the class that the file of that name defines, or null.
ZELInterface* loadClassDefinitionFile(char const* className);
/// Opens a construction frame for the initialised `object`, calls its class's
/// callDefaultConstructor, and returns the frame's result, marked as constructed.
ZELInterfacePtr runDefaultConstruction(ZELInterfacePtr const& object);
/// Compares two objects property by property.
bool areObjectsEqual(ZELInterfacePtr const& a, ZELInterfacePtr const& b, bool nansEqual);
/// Finds the method `name` of the class and calls it as the host would, on behalf of the caller
/// of `call` and with its arguments. Does nothing if there is no such method.
void callMethodOfClass(ZELNameID const& className, char const* name, MethodCall const& call);

// Defined in zelo/dispatch.

/// A precedence that a class declared itself over another class: its InferiorClasses, and what
/// SUPERIORTO and INFERIORTO in its code declared.
struct DeclaredPrecedence {
  int otherClassID;
  bool superior;  ///< Over the other class; inferior to it if false.
};
/// What `classID` declared itself in `objectSystem`, which clearOpaqueClass takes with it;
/// setSuperior and setInferior with `classID` first declare it again. Nothing for an object system
/// that is not this library's.
std::vector<DeclaredPrecedence> declaredPrecedence(Mobject_system& objectSystem, int classID);

// Defined in zelo/classdef.

/// Lets go of the file that the class of `info` was read from, if it was, so that the next load of
/// its name reads the file anew.
void releaseClassFile(ZELClassInfo* info) noexcept;
/// Has it stand for that file again, for a class that has come back to its tables.
void reclaimClassFile(ZELClassInfo* info) noexcept;

/// Whether `info` comes from a class-definition file, or from a package folder.
bool isMMethodInfo(ZELMethodInfo const* info);
bool isMPackageFunctionInfo(ZELMethodInfo const* info);
/// A method of the native class `cls` whose body is a file in the class's folder.
std::unique_ptr<ZELMethodInfo> makeExtendedCPPMethodInfo(ZELClassI& cls, ZELNameID const& name,
                                                         MemberAccess access, bool hidden,
                                                         bool isStatic);

// Defined in zelo/builtin/values.

/// Prints `objects` on the console as `client` may see them. `name` is their variable, or null.
void displayObjectArray(ZELClient const* client, qvArray const* objects, char const* name);
/// The array that `object` wraps, which stays the object's, if its class derives from a value
/// type; else null. omGetUnderlyingArray gives it for an array of one object.
qvArray const* wrappedArrayOf(ZELInterface const& object);

}  // namespace zelo
