#include <algorithm>
#include <string>

#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/bridge/host_hooks.hpp>
#include <zelo/classdef/files/package_info.hpp>
#include <zelo/classdef/members/folder_functions.hpp>
#include <zelo/classes/package/package_object.hpp>
#include <zelo/classes/package/upcalls.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/core/tolerate.hpp>

namespace zelo {
namespace {

using BusyFlagGuard = ScopedValue<bool>;

/// First the folders of `path` in its order, then those of other paths, then the invalid ones.
struct PathPrecedenceLess {
  tolPath path;

  bool operator()(tolDir a, tolDir b) const {
    if (a == b || !tolIsDirHandleValid(a)) return false;
    if (!tolIsDirHandleValid(b)) return true;
    if (tolGetPathOfDir(a) != path) return false;
    return tolGetPathOfDir(b) != path || tolSelectDirFirstOnPath(b, a) == a;
  }
};

std::string withoutExtension(std::string const& file) { return file.substr(0, file.rfind('.')); }

/// Runs a full load twice: a name that fails at first may only have lacked a later one.
void loadAll(ZELPackageI const* package, void (MPackageInfo::*pass)()) {
  MPackageInfo* const info = findMPackageInfo(package);
  if (!info) return;
  (info->*pass)();
  (info->*pass)();
}

}  // namespace

void MPackageInfo::setPackage(ZELPackage* package) { package_ = toPackageObject(package); }

ZELNameID const& MPackageInfo::getPackageName() const { return package_->getNameID(); }

bool MPackageInfo::isLocked() const {
  return busy_ || std::any_of(folders_.begin(), folders_.end(), tolIsDirHandleValid);
}

// The folders

void MPackageInfo::addFolder(tolDir folder) {
  ++changeCount_;
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
    folders_.push_back(folder);
  if (folders_.size() > 1) sorted_ = false;
}

void MPackageInfo::removeFolder(tolDir folder) {
  for (ZELInterfacePtr const& function : collect(package_->getFunctions())) {
    auto const* const info = dynamic_cast<MPackageFunctionInfo const*>(zeliToMethod(function));
    if (info && info->getFolder() == folder) destroyPackageFunction(*package_, function);
  }
  ++changeCount_;
  std::erase(folders_, folder);
}

void MPackageInfo::sortFolders() {
  if (!Mdispatcher::pDMain || (sorted_ && pathGeneration_ == currentPathGeneration())) return;
  std::sort(folders_.begin(), folders_.end(), PathPrecedenceLess{Mdispatcher::pDMain->get_path()});
  pathGeneration_ = currentPathGeneration();
  sorted_ = true;
}

std::vector<tolDir> MPackageInfo::validFolders() const {
  std::vector<tolDir> valid;
  std::copy_if(folders_.begin(), folders_.end(), std::back_inserter(valid), tolIsDirHandleValid);
  return valid;
}

std::vector<tolDir> MPackageInfo::getSortedFolders() {
  sortFolders();
  return validFolders();
}

// Loading by name

void MPackageInfo::attemptToLoadSubPackage(char const* name) {
  stale_ = false;
  MPackageInfo* info = nullptr;
  for (tolDir const folder : getSortedFolders()) {
    tolDir const subFolder = findSubFolder(folder, '+' + std::string(name));
    if (tolGetDirType(subFolder) == tolDIR_NONE) continue;

    if (!info) info = findMPackageInfo(packageObjectOf(package_->findPackage(name, false)));
    if (info) {
      info->addFolder(subFolder);
    } else {
      info = new MPackageInfo(name, subFolder);
      package_->addSubPackage(info);
    }
  }
}

PackageFunction MPackageInfo::findFunction(char const* name) {
  BusyFlagGuard const busy(busy_, true);
  PackageFunction inexact;
  for (tolDir const folder : getSortedFolders()) {
    Mfh_VELKOR_fn* const function = findFunctionFile(folder, name);
    // If the path has changed meanwhile, nothing found so far can be trusted.
    if (!tolIsDirHandleValid(folder)) return findFunction(name);
    if (!function) continue;
    if (compareText(function->get_hfuncname(), name) == 0) return {function, folder};
    if (!inexact.function) inexact = {function, folder};
  }
  return inexact;
}

void MPackageInfo::attemptToLoadFunction(char const* name) {
  addFunction(name, findFunction(name));
}

/// Does nothing unless what was found is a function file.
void MPackageInfo::addFunction(char const* name, PackageFunction const& found) {
  if (!found.function) return;
  if (tolIsFileClassdef(Mdispatcher::pDMain->get_path(), found.function->get_module()->get_path()))
    return;
  package_->addFunction(new MPackageFunctionInfo(name, *this, found));
}

// Loading everything

void MPackageInfo::loadSubPackagesFromFolders() {
  BusyFlagGuard const busy(busy_, true);
  for (tolDir const folder : validFolders()) {
    for (tolDir const subFolder : listPackageFolders(folder)) {
      char const* const name = tolGetBaseDirName(subFolder);
      if (*name && !package_->getSubPackage(name))
        package_->addSubPackage(new MPackageInfo(name, subFolder));
    }
  }
}

void MPackageInfo::loadClassesFromFolders() {
  BusyFlagGuard const busy(busy_, true);
  std::vector<ZELNameID> candidates;
  for (tolDir const folder : validFolders()) {
    for (std::string const& file : listFiles(folder)) {
      candidates.push_back(qualifyName(getPackageName(), withoutExtension(file).c_str()));
    }
    for (tolDir const classFolder : listClassFolders(folder)) {
      candidates.push_back(qualifyName(getPackageName(), tolGetBaseDirName(classFolder)));
    }
  }

  for (ZELNameID const& name : candidates) {
    tolerateErrors<std::exception>([&] { classOrClassFileExists(name.c_str(), true); });
  }
}

void MPackageInfo::loadFunctionsFromFolders() {
  BusyFlagGuard const busy(busy_, true);
  for (tolDir const folder : validFolders()) {
    for (std::string const& file : listFiles(folder)) {
      std::string const name = withoutExtension(file);
      if (name.empty() || package_->getMethodList(name.c_str())->getMethods().hasMoreElements())
        continue;
      // Asked of the host's own judge of class files, not of the search path's.
      PackageFunction const found{findFunctionFile(folder, name.c_str()), folder};
      if (found.function && !isClassDefinitionFile(found.function->get_module()->get_path()))
        package_->addFunction(new MPackageFunctionInfo(name.c_str(), *this, found));
    }
  }
}

void loadAllSubPackages(ZELPackageI* package) {
  loadAll(package, &MPackageInfo::loadSubPackagesFromFolders);
}

void loadAllClasses(ZELPackageI* package) {
  loadAll(package, &MPackageInfo::loadClassesFromFolders);
}

void loadAllFunctions(ZELPackageI* package) {
  loadAll(package, &MPackageInfo::loadFunctionsFromFolders);
}

// From a package to its folders

MPackageInfo* findMPackageInfo(ZELPackageI const* package) {
  for (std::size_t i = 0; package && i < package->getNumPackageInfos(); ++i) {
    if (auto* const info = dynamic_cast<MPackageInfo*>(package->getPackageInfo(i))) return info;
  }
  return nullptr;
}

ZELPackageInfo* findFolderSource(ZELPackageI const* package) { return findMPackageInfo(package); }

bool isMPackageInfoStale(ZELPackageInfo const* source) {
  auto const* const info = dynamic_cast<MPackageInfo const*>(source);
  return info && info->getStale();
}

void destroyPackageFunction(ZELPackageI& package, ZELInterfacePtr const& function) {
  package.removeFunctionFromMethodTable(zeliToMethod(function));
  function->destroy(ZELGetPublicClient());
}

}  // namespace zelo
