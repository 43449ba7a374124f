#include <zelo/classdef/files/class_folders.hpp>
#include <zelo/classdef/members/folder_functions.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/upcalls.hpp>

namespace zelo {

Mfh_VELKOR_fn* MExtendedCPPMethodInfo::findFunction() {
  return MClassLookupEnv::getClassFunction(getName(), scopeName().c_str());
}

std::unique_ptr<ZELMethodInfo> makeExtendedCPPMethodInfo(ZELClassI& cls, ZELNameID const& name,
                                                         MemberAccess access, bool hidden,
                                                         bool isStatic) {
  auto method = std::make_unique<MExtendedCPPMethodInfo>(name, cls.getName());
  method->setVisible(!hidden);
  method->setStatic(isStatic);
  method->setMemberAccess(access);
  return method;
}

Mfh_VELKOR_fn* MFunctionInfo::findFunction() {
  return MClassLookupEnv::getClassFunction(getName(), scopeName().c_str());
}

MPackageFunctionInfo::MPackageFunctionInfo(ZELString name, MPackageInfo& packageInfo,
                                           PackageFunction const& found)
    : MScopedMethodInfo(std::move(name), packageInfo.getPackageName(), makeFileSignature()),
      packageInfo_(packageInfo),
      folder_(found.folder) {
  setFunction(found.function);
}

Mfh_VELKOR_fn* MPackageFunctionInfo::findFunction() {
  PackageFunction const found = packageInfo_.findFunction(getName());
  folder_ = found.folder;
  return found.function;
}

bool isMPackageFunctionInfo(ZELMethodInfo const* info) {
  return dynamic_cast<MPackageFunctionInfo const*>(info) != nullptr;
}

}  // namespace zelo
