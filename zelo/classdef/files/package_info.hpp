#pragma once

// A package of the language is a set of folders named "+" and its name, at most one below each
// entry of the path. Where two of them offer the same name, the one earlier on the path wins.

#include <cstdint>
#include <vector>

#include <zelo/classdef/files/folders.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/core/package.hpp>

namespace zelo {

class ZELPackageI;

struct PackageFunction {
  Mfh_VELKOR_fn* function = nullptr;  ///< Null if there is none.
  tolDir folder;
};

/// The source through which a package reads its folders. Classes are not among what it loads by
/// name: the class table finds their files itself.
class MPackageInfo final : public ZELPackageInfo {
 public:
  /// `name` is relative to the package that is to take this in as a sub-package, if there is one.
  MPackageInfo(ZELString name, tolDir folder) : name_(std::move(name)), folders_{folder} {}

  char const* getName() const override { return name_; }
  char const* getDescription() const override { return name_; }
  void attemptToLoadSubPackage(char const* name) override;
  void attemptToLoadFunction(char const* name) override;
  void setPackage(ZELPackage* package) override;
  /// True while a folder is on the path, and while the folders are being read.
  bool isLocked() const override;

  ZELNameID const& getPackageName() const;

  void addFolder(tolDir folder);
  /// Also drops the functions that were found in it.
  void removeFolder(tolDir folder);
  /// Moves with each call of those two.
  std::uint64_t getChangeCount() const { return changeCount_; }

  /// Whether there are folders that have not been searched for a sub-package yet.
  bool getStale() const { return stale_; }
  void setStale(bool stale) { stale_ = stale; }

  /// The folders that are still valid, in order of precedence.
  std::vector<tolDir> getSortedFolders();

  /// The first file of exactly that name, else the first that the file system takes for it.
  PackageFunction findFunction(char const* name);

  /// These add to the package all that the folders hold of one kind. A class that fails to load is
  /// left out.
  void loadSubPackagesFromFolders();
  void loadClassesFromFolders();
  void loadFunctionsFromFolders();

 private:
  void sortFolders();
  std::vector<tolDir> validFolders() const;
  void addFunction(char const* name, PackageFunction const& found);

  ZELString name_;
  std::vector<tolDir> folders_;
  ZELPackageI* package_ = nullptr;
  std::uint64_t changeCount_ = 0;
  std::uint32_t pathGeneration_ = currentPathGeneration();  ///< That of the last sort.
  bool sorted_ = true;
  bool busy_ = false;
  bool stale_ = true;
};

/// The folder source of `package`; null if it has none, and for null.
MPackageInfo* findMPackageInfo(ZELPackageI const* package);

/// Takes the meta.method `function` out of `package` and destroys it.
void destroyPackageFunction(ZELPackageI& package, ZELInterfacePtr const& function);

}  // namespace zelo
