// How packages and classes follow the folders that join and leave the search path. A class that
// loses its folder is cleared; one that is in use forgets its file, and looks for it again when it
// is next asked for.

#include <string>
#include <vector>

#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classdef/files/package_info.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/package/package_object.hpp>
#include <zelo/classes/package/registry.hpp>
#include <zelo/core/context.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/qualified_name.hpp>

namespace zelo {
namespace {

/// Null unless the class is defined, and from a file.
MClassFileHandle* findClassFile(ZELNameID const& className) {
  MDefinedClassInfo* const info = toMDefinedClassInfo(findDefinedClass(className));
  return info ? &info->getClassFileHandle() : nullptr;
}

void resetUnlessBusy(MClassFileHandle* classFile) {
  if (classFile && !classFile->isModuleBusy()) classFile->reset();
}

void clearOrResetClass(ZELNameID const& className) {
  if (!clearClassIfUnused(findDefinedClass(className))) resetUnlessBusy(findClassFile(className));
}

// Clearing a class runs delete methods, which may do anything. So each step below starts from a
// snapshot, and asks the meta.package object anew whether its package is still there.

void clearAndDestroyPackage(ZELInterfacePtr const& metaPackage);

void clearPackageContents(ZELInterfacePtr const& metaPackage) {
  ZELPackageI* package = packageObjectOf(metaPackage);
  if (!package) return;
  std::vector<ZELInterfacePtr> const subPackages = collect(package->getPackages());
  std::vector<ZELInterfacePtr> const functions = collect(package->getFunctions());
  std::vector<ZELNameID> classNames;
  for (ZELInterfacePtr const& metaClass : package->getClasses()) {
    if (ZELClass const* const cls = zeliToClass(metaClass)) classNames.push_back(cls->getName());
  }

  for (ZELInterfacePtr const& subPackage : subPackages) clearAndDestroyPackage(subPackage);
  for (ZELNameID const& name : classNames) clearOrResetClass(name);
  package = packageObjectOf(metaPackage);
  for (ZELInterfacePtr const& function : functions) {
    ZELMethodInfo const* const info = zeliToMethod(function);
    if (package && info && !info->isLocked()) destroyPackageFunction(*package, function);
  }
}

/// The package stays if anything in it does.
void clearAndDestroyPackage(ZELInterfacePtr const& metaPackage) {
  clearPackageContents(metaPackage);
  ZELPackageI* const package = packageObjectOf(metaPackage);
  if (package && !package->isInUse()) metaPackage->destroy(ZELGetPublicClient());
}

MPackageInfo* findLoadedPackageInfo(ZELNameID const& name) {
  return name.isNULL()
             ? nullptr
             : findMPackageInfo(packageObjectOf(lookupPackageInterfaceByName(name, false)));
}

void clearClassesDefinedIn(tolDir folder) {
  ZELContext::ClassNames const* const recorded =
      getSystemContext().lookupFolderRecord(tolGetDirName(folder));
  if (!recorded) return;
  for (ZELNameID const& name : std::vector(recorded->begin(), recorded->end())) {
    if (findClassFile(name)) clearOrResetClass(name);
  }
}

void onClassFolderRemoved(tolDir folder) {
  ZELNameID const name = classNameForFilePath(tolGetDirName(folder));
  if (MClassFileHandle* const classFile = findClassFile(name)) {
    if (!classFile->hasClassFileInFolder(folder)) {
      classFile->noteFolderChange();
    } else if (classFile->folder() == folder) {
      clearOrResetClass(name);
    }
  } else if (Mobject_system* const objectSystem = droGetObjectSystem();
             objectSystem && !classExists(name)) {
    objectSystem->clearOpaqueClass(name.c_str());
  }
}

}  // namespace

void addPackageFolder(tolDir folder) {
  ZELNameID const name = packageNameOfFolder(folder).c_str();
  if (name.isNULL()) return;
  ZELPackageI* const package = packageObjectOf(lookupPackageInterfaceByName(name, false));

  if (MPackageInfo* const info = findMPackageInfo(package)) {
    info->setStale(true);
    info->addFolder(folder);
  } else if (package) {
    package->addPackageInfo(new MPackageInfo(name, folder));
  } else if (tolGetDirType(tolGetParentDir(folder)) != tolDIR_PACKAGE) {
    // A nested package waits until its parent is asked for it.
    ZELPackage::addPackage(new MPackageInfo(name, folder));
  }
}

void removePackageFolder(tolDir folder) {
  ZELNameID name = packageNameOfFolder(folder).c_str();
  MPackageInfo* info = findLoadedPackageInfo(name);
  if (info && info->isLocked()) info->removeFolder(folder);

  // A package that has no folder left goes, and so do those around it that have none either.
  while (info && !info->isLocked()) {
    clearAndDestroyPackage(lookupPackageInterfaceByName(name, false));
    name = extractPackageName(name.c_str());
    info = findLoadedPackageInfo(name);
  }
}

void onPathClassFolderAdded(tolDir folder) {
  if (tolGetDirType(folder) != tolDIR_CLASS) return;
  MClassFileHandle* const classFile = findClassFile(classNameOfClassFolder(folder).c_str());
  if (!classFile) return;
  classFile->hasClassFileInFolder(folder) ? resetUnlessBusy(classFile)
                                          : classFile->noteFolderChange();
}

void onPathFolderRemoved(tolDir folder) {
  if (tolGetDirType(folder) != tolDIR_CLASS) {
    clearClassesDefinedIn(folder);
  } else if (tolGetDirType(tolGetParentDir(folder)) != tolDIR_PACKAGE) {
    onClassFolderRemoved(folder);
  }
}

}  // namespace zelo
