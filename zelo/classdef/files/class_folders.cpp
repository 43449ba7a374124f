#include <string>
#include <string_view>
#include <vector>

#include <zelo/classdef/files/class_folders.hpp>
#include <zelo/classdef/files/folders.hpp>
#include <zelo/classdef/files/package_info.hpp>
#include <zelo/classes/package/registry.hpp>

namespace zelo {
namespace {

class ClassFunctionFinder final : public ClassDirInspector {
 public:
  explicit ClassFunctionFinder(char const* name) : name_(name) {}

  bool inspect(tolDir folder) override {
    found_ = findFunctionFile(folder, name_);
    return found_ != nullptr;
  }

  Mfh_VELKOR_fn* found() const { return found_; }

 private:
  char const* name_;
  Mfh_VELKOR_fn* found_ = nullptr;
};

void visitGlobalClassFolders(char const* className, ClassDirInspector& inspector) {
  tolPath const path = Mdispatcher::pDMain->get_path();
  tolDir folder = tolGetNullDir(path);
  do {
    folder = tolGetNextMethodClassDir(path, folder, className, tolCASE_EXACT);
  } while (tolGetDirType(folder) != tolDIR_NONE && !inspector.inspect(folder));
}

/// +b/@C below `folder` for the name "b.C"; or the null folder.
tolDir findClassFolder(tolDir folder, std::string_view name) {
  for (std::size_t dot = name.find('.'); dot != name.npos; dot = name.find('.')) {
    folder = findSubFolder(folder, '+' + std::string(name.substr(0, dot)));
    if (tolGetDirType(folder) == tolDIR_NONE) return folder;
    name.remove_prefix(dot + 1);
  }
  return name.empty() ? tolDir() : findSubFolder(folder, '@' + std::string(name));
}

}  // namespace

void visitClassFolders(char const* className, ClassDirInspector& inspector) {
  std::string_view const name = className;
  std::size_t const dot = name.find('.');
  if (dot == name.npos) return visitGlobalClassFolders(className, inspector);

  MPackageInfo* const package = findMPackageInfo(lookupPackageByName(ZELNameID(className, 0, dot)));
  if (!package) return;
  for (tolDir const packageFolder : package->getSortedFolders()) {
    tolDir const folder = findClassFolder(packageFolder, name.substr(dot + 1));
    if (tolGetDirType(folder) != tolDIR_NONE && inspector.inspect(folder)) return;
  }
}

Mfh_VELKOR_fn* MClassLookupEnv::getClassFunction(char const* functionName, char const* className) {
  ClassFunctionFinder finder(functionName);
  visitClassFolders(className, finder);
  if (finder.found()) finder.found()->set_typeidx(0);
  return finder.found();
}

}  // namespace zelo
