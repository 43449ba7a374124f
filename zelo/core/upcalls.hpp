#pragma once

// What the core needs from the folders that build on it. They also define those members of the
// core's interfaces that make or find their objects; each says so where it is declared.

#include <zelo/core/fwd.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

class VelkorInterfaceData;

// Defined in zelo/classes.

/// The class of that name, without loading a class file; null if there is none.
ZELClass* findLoadedClass(ZELNameID const& name);
/// ZELClass::isSubclass by what is known so far: it does not finalise the class.
bool isKnownSubclass(ZELClass const& cls, ZELNameID const& ancestor) noexcept;

// Defined in zelo/objects.

/// The native data that `metaObject` keeps for `metaClass`, if the object's class is that class or
/// one known to derive from it; else null, as for null and for a destroyed object.
void* metaEntityOf(ZELInterface const* metaObject, ZELNameID const& metaClass);
/// The parent of `object`, without a reference; null if it has none.
ZELInterface const* parentOf(ZELInterface const& object) noexcept;

// The steps of start-up, in their order.

VelkorInterfaceData* createInterfaceData();  // Defined in zelo/bridge.
void createMetaPackage();                    // Defined in zelo/meta.
void registerZELOOpaqueType();               // Defined in zelo/bridge.
void registerBuiltinTypes();                 // Defined in zelo/bridge.
ZELClass* getFileWrapperClass();             // Defined in zelo/persist.
void registerBuiltinValueClasses();          // Defined in zelo/builtin/values.
void registerGxsetgetClass();                // Defined in zelo/builtin/values.
void registerHeterogeneousHandleClass();     // Defined in zelo/builtin/handle.
void registerPartialPropNameFilterClass();   // Defined in zelo/builtin/handle.

}  // namespace zelo
