#pragma once

// What the types need from the folders that build on them.

#include <zelo/core/interface.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

// Defined in zelo/classes.

/// A new meta.TypeList object for the global types, which belongs to no package.
ZELInterfacePtr createGlobalTypeList();
/// A new meta.type object that owns `type`. If this raises, the type stays the caller's.
ZELInterfacePtr createTypeObject(ZELDataType* type);
/// Makes `typeObject` the last child of `typeList`, and takes it out again.
void linkTypeObject(ZELInterface& typeList, ZELInterfacePtr const& typeObject);
void unlinkTypeObject(ZELInterface& typeList, ZELInterfacePtr const& typeObject);
/// The meta.type object of a type with a package, without loading anything; null if there is none.
ZELInterfacePtr findLoadedPackageType(ZELNameID const& qualifiedName);

// Defined in zelo/bridge.

/// The hooks for the host's own handle objects. One that is not installed does nothing, or says no.
bool callIsHandleFcn(qvArray const* array);
void callExtConvFcn(qvArray* array);
void callIntConvFcn(qvArray* array);

}  // namespace zelo
