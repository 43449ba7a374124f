#include <zelo/bridge/class_files/search_path.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/package/package_object.hpp>
#include <zelo/classes/package/registry.hpp>
#include <zelo/core/qualified_name.hpp>

namespace zelo {
namespace {

/// Whether a folder that has left the path is still found there by another route: as the current
/// folder, or, if it was that, as an entry.
bool staysReachable(tolDir holder) {
  return tolGetDirType(holder) == tolDIR_CURRENT ? tolIsCWDOnPath(tolGetPathOfDir(holder))
                                                 : tolIsPathDirAlsoCWD(holder);
}

void onSearchPathChanged(int event, tolDir folder) {
  if (event != tolEVENT_DIR_ADDED && event != tolEVENT_DIR_REMOVED) return;
  tolDir const holder = tolGetPathDir(folder);
  // The inside of a package folder does not become top level by being put on the path.
  if (*tolGetBaseDirName(holder) == '+') return;

  bool const isPackage = tolGetDirType(folder) == tolDIR_PACKAGE;
  if (event == tolEVENT_DIR_ADDED) {
    if (isPackage) addPackageFolder(folder);
    onPathClassFolderAdded(folder);
  } else {
    if (isPackage) removePackageFolder(folder);
    if (!staysReachable(holder)) onPathFolderRemoved(folder);
  }
}

}  // namespace

void registerPathInterest(tolPath path) {
  tolRegisterPathInterest(path, onSearchPathChanged);
  tolDir const current = tolGetCWD(path);
  for (tolDir folder = tolGetPackageDirs(current, current); tolGetDirType(folder) != tolDIR_NONE;
       folder = tolGetPackageDirs(current, folder)) {
    addPackageFolder(folder);
  }
}

bool packageExists(char const* packageName) { return lookupPackageByName(packageName) != nullptr; }

bool isPackageFunction(char const* qualifiedName) {
  auto const [packageName, functionName] = splitQualifiedName(qualifiedName);
  if (packageName.isNULL() || functionName.isNULL()) return false;
  ZELPackageI* const package = lookupPackageByName(packageName);
  return package && !package->getMethodList(functionName)->empty();
}

}  // namespace zelo
