// The table of all packages, nested ones too, by their full names. It keeps their meta.package
// objects alive. No miss is remembered, and errors of whatever is asked to load pass through.

#pragma once

#include <zelo/core/iterator.hpp>
#include <zelo/core/package.hpp>

namespace zelo {

class ZELPackageI;

/// The meta.package object of the package, borrowed from the table; null if there is none. With
/// `load`, the host's module loader is asked, and then the packages along the name.
ZELInterface* lookupPackageInterfaceByName(ZELNameID const& name, bool load);
/// The package itself, loaded if need be; null if there is none.
ZELPackageI* lookupPackageByName(ZELNameID const& name);

/// The meta.package objects of all packages as they are now, in no set order.
ZELIterator getGlobalPackages();

/// Joins `info` to the top-level package of its name, which is made if need be and takes it over.
void addGlobalPackage(ZELPackageInfo* info);
void enterGlobalPackage(ZELNameID const& name, ZELInterface* metaPackage);
/// Takes `package`, which may be null, and its sub-packages out of the table and out of their
/// parents. That destroys those which nobody else refers to, so none of them may hold a class.
void unlinkPackage(ZELPackageI* package);

/// Has the package folders along a dotted name searched for the next sub-package.
void attemptToLoadPackagePath(ZELNameID const& name);

}  // namespace zelo
