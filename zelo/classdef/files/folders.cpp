#include <memory>

#include <zelo/classdef/files/folders.hpp>

namespace zelo {
namespace {

constexpr bool kReadCheck = true;

struct EndSearch {
  void operator()(tolSearch* search) const { tolDestroySearch(search); }
};
using Search = std::unique_ptr<tolSearch, EndSearch>;

tolExtensions functionExtensions() { return Mdispatcher::pDMain->get_extensions(); }

std::vector<std::string> namesFoundBy(Search const& search) {
  std::vector<std::string> names;
  for (std::string path; tolFindNextFile(search.get(), nullptr, path);) {
    if (char const* const name = tolSeparatePathName(path.c_str(), nullptr))
      names.emplace_back(name);
  }
  return names;
}

std::vector<tolDir> walkSubFolders(tolDir folder, tolDir (*next)(tolDir, tolDir)) {
  std::vector<tolDir> found;
  for (tolDir sub = next(folder, folder); tolGetDirType(sub) != tolDIR_NONE;
       sub = next(folder, sub)) {
    found.push_back(sub);
  }
  return found;
}

/// The name of `folder` behind those of the package folders around it.
std::string dottedName(tolDir folder) {
  std::string name = tolGetBaseDirName(folder);
  for (tolDir parent = tolGetParentDir(folder); tolGetDirType(parent) == tolDIR_PACKAGE;
       parent = tolGetParentDir(parent)) {
    name.insert(0, std::string(tolGetBaseDirName(parent)) + '.');
  }
  return name;
}

}  // namespace

std::vector<std::string> listFiles(tolDir folder) {
  return namesFoundBy(Search(tolCreateDirSearch(folder, nullptr, nullptr)));
}

std::vector<std::string> listFunctionFiles(tolDir folder) {
  return namesFoundBy(Search(tolCreateDirSearch(folder, nullptr, functionExtensions())));
}

std::vector<std::string> listPrivateFunctionFiles(tolDir folder) {
  return namesFoundBy(Search(tolCreatePrivateSearchIterator(folder, nullptr, functionExtensions(),
                                                            kReadCheck, tolCASE_EXACT)));
}

std::vector<tolDir> listPackageFolders(tolDir folder) {
  return walkSubFolders(folder, tolGetPackageDirs);
}

std::vector<tolDir> listClassFolders(tolDir folder) {
  return walkSubFolders(folder, tolGetMethodDirs);
}

bool hasFunctionFile(tolDir folder, char const* name) {
  Search const search(
      tolCreateDirSearchIterator(folder, name, functionExtensions(), kReadCheck, tolCASE_DEFAULT));
  std::string path;
  return tolFindNextFile(search.get(), nullptr, path) != 0;
}

Mfh_VELKOR_fn* findFunctionFile(tolDir folder, char const* name) {
  return droGetFcn(name, functionExtensions(), folder);
}

tolDir findSubFolder(tolDir parent, std::string const& name) {
  Search const search(
      tolCreateDirSearchIterator(parent, name.c_str(), nullptr, kReadCheck, tolCASE_DEFAULT));
  tolDir found;
  return tolFindNextDir(search.get(), &found) ? found : tolDir();
}

std::string packageNameOfFolder(tolDir folder) {
  return tolGetDirType(folder) == tolDIR_PACKAGE ? dottedName(folder) : std::string();
}

std::string classNameOfClassFolder(tolDir folder) {
  return tolGetDirType(folder) == tolDIR_CLASS ? dottedName(folder) : std::string();
}

}  // namespace zelo
