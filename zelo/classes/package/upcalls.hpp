// What packages need from the folders that build on the class model.

#pragma once

namespace zelo {

class ZELPackage;
class ZELPackageI;
class ZELPackageInfo;

// Defined in zelo/bridge.

/// Clears those sub-packages, classes and functions that are not in use, and says whether there
/// were any. With `warn`, a class that is kept by its instances is reported.
bool clearPackage(ZELPackage* package, bool warn);

// Defined in zelo/classdef.

/// The source through which `package` reads its folders on the search path, or null.
ZELPackageInfo* findFolderSource(ZELPackageI const* package);
/// Whether that source has folders that it has not yet searched for sub-packages.
bool isMPackageInfoStale(ZELPackageInfo const* source);
/// Add to `package` all that its folders hold of one kind.
void loadAllSubPackages(ZELPackageI* package);
void loadAllClasses(ZELPackageI* package);
void loadAllFunctions(ZELPackageI* package);

}  // namespace zelo
