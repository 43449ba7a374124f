#pragma once

// Methods and functions that no class file declares: each is simply a file in a folder.

#include <zelo/classdef/files/class_file.hpp>
#include <zelo/classdef/files/package_info.hpp>
#include <zelo/classdef/members/method_info.hpp>

namespace zelo {

/// A method that native code adds to its class by name. The body is the first file of that name in
/// the class's class folders.
class MExtendedCPPMethodInfo final : public MScopedMethodInfo {
 public:
  MExtendedCPPMethodInfo(ZELNameID const& name, ZELNameID const& className)
      : MScopedMethodInfo(name, className, makeFileSignature()) {}

 private:
  Mfh_VELKOR_fn* findFunction() override;
};

/// A class function: a file in a class folder other than that of the class file. It does not get
/// the class's access.
class MFunctionInfo final : public MScopedMethodInfo {
 public:
  MFunctionInfo(ZELNameID const& name, MClassFileHandle const& classFile)
      : MScopedMethodInfo(name, classFile.className(), makeFileSignature()),
        classFile_(classFile) {}

 private:
  Mfh_VELKOR_fn* findFunction() override;
  std::uint64_t changeCount() const override { return classFile_.folderChangeCount(); }

  MClassFileHandle const& classFile_;
};

/// A function file of a package folder.
class MPackageFunctionInfo final : public MScopedMethodInfo {
 public:
  MPackageFunctionInfo(ZELString name, MPackageInfo& packageInfo, PackageFunction const& found);
  ~MPackageFunctionInfo() override { releaseFunctionHandle(); }

  /// The folder in which the function was last found.
  tolDir getFolder() const { return folder_; }

 private:
  Mfh_VELKOR_fn* findFunction() override;
  std::uint64_t changeCount() const override { return packageInfo_.getChangeCount(); }

  MPackageInfo& packageInfo_;
  tolDir folder_;
};

}  // namespace zelo
