#include <memory>
#include <string>
#include <vector>

#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classdef/definition/folder_methods.hpp>
#include <zelo/classdef/files/class_folders.hpp>
#include <zelo/classdef/files/folders.hpp>
#include <zelo/classdef/members/constructors.hpp>
#include <zelo/classdef/members/destructor.hpp>
#include <zelo/classdef/members/folder_functions.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/class.hpp>

namespace zelo {
namespace {

/// Collects the class folders that hold no definition of the class.
class FunDirCollector final : public ClassDirInspector {
 public:
  explicit FunDirCollector(MClassFileHandle const& classFile) : classFile_(classFile) {}

  bool inspect(tolDir folder) override {
    if (!classFile_.hasClassFileInFolder(folder)) folders_.push_back(folder);
    return false;
  }

  std::vector<tolDir> const& folders() const { return folders_; }

 private:
  MClassFileHandle const& classFile_;
  std::vector<tolDir> folders_;
};

/// The names of `files`, each up to its first dot, that were not taken and now are.
std::vector<ZELNameID> claimNames(std::vector<std::string> const& files,
                                  MethodNames& declaredNames) {
  std::vector<ZELNameID> claimed;
  for (std::string const& file : files) {
    ZELNameID name = file.substr(0, file.find('.')).c_str();
    if (!name.isNULL() && declaredNames.insert(name).second) claimed.push_back(std::move(name));
  }
  return claimed;
}

std::unique_ptr<MMethodInfo> makeFolderMethod(MDefinedClassInfo& info, ZELNameID const& name,
                                              ZELString functionName) {
  MethodSource const source{info, name, std::move(functionName), /*signatureOnly=*/true};
  if (name == knownName<"delete">() && info.isHandle()) {
    // Only a delete method of this very shape is run when an object goes.
    return std::make_unique<MDestructorMI>(
        source, makeSignature({.inputs = {{nullptr, info.getClassName()}}}));
  }
  if (name == info.records().className())
    return std::make_unique<MConstructorMI>(source, makeFileSignature());
  return std::make_unique<MMethodInfo>(source, makeFileSignature());
}

}  // namespace

void collectFolderMethods(MDefinedClassInfo& info, ZELClass& cls, MethodNames& declaredNames) {
  tolDir const folder = info.getClassFileHandle().moduleFolder();
  if (tolGetDirType(folder) == tolDIR_NONE) return;

  for (ZELNameID const& name : claimNames(listFunctionFiles(folder), declaredNames)) {
    cls.addMethod(makeFolderMethod(info, name, name).release());
  }
  for (ZELNameID const& name : claimNames(listPrivateFunctionFiles(folder), declaredNames)) {
    auto method =
        makeFolderMethod(info, name, (std::string(kPrivatePrefix) + name.c_str()).c_str());
    method->setMemberAccess(MemberAccess::Private);
    // The dispatcher calls a private file directly, so it must belong to the class from the start.
    method->resolveFunction();
    cls.addMethod(method.release());
  }
}

void collectClassFunctions(MDefinedClassInfo& info, ZELClass& cls, MethodNames& declaredNames) {
  FunDirCollector collector(info.getClassFileHandle());
  visitClassFolders(info.getClassName().c_str(), collector);
  for (tolDir const folder : collector.folders()) {
    for (ZELNameID const& name : claimNames(listFunctionFiles(folder), declaredNames)) {
      cls.addMethod(new MFunctionInfo(name, info.getClassFileHandle()));
    }
  }
}

}  // namespace zelo
