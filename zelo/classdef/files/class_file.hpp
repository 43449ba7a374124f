#pragma once

// What ties a class to its file.
//
// The user may edit the file, delete it, or hide it behind another one while the class is in use.
// Nothing here polls for that. The host unloads the file's module, or the path generation moves;
// either way the handle drops the file's function and marks the file as possibly changed. Whoever
// next asks for the class by name sees the mark, and has the class read again if nothing uses it
// (class_ref.cpp). Otherwise the class keeps its members, its methods follow whatever file its name
// now leads to, and checkClassFile tells whether the user must be warned.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <zelo/classdef/files/folders.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/host/drosk.hpp>
#include <zelo/host/tolpa.hpp>

namespace zelo {

/// Marks the name of a function in the private folder of a class folder.
inline constexpr std::string_view kPrivatePrefix = "private/";

enum class ClassFileState { Edited, Replaced, Missing, Unchanged };

class MClassFileHandle final : private Mlm_LoadModuleClient<Mlm_VELKOR_fn> {
 public:
  MClassFileHandle(ZELNameID className, char const* path, bool inClassFolder);
  /// Has the module unloaded, so that the next use of the class's name parses the file again.
  ~MClassFileHandle() override;

  ZELNameID const& className() const { return className_; }
  bool inClassFolder() const { return inClassFolder_; }

  /// Notes the folder and the time stamp of the file that the class is being built from.
  void recordLoadedFile();

  /// The function of the file that the class's name leads to now, or null.
  Mfh_VELKOR_fn* refresh() {
    if (!classFileFunction_ || refreshGeneration_ != currentPathGeneration()) [[unlikely]]
      return findClassFile();
    return classFileFunction_;
  }

  /// A local function of that file or, with `inClassFolder`, a file beside it; or null.
  Mfh_VELKOR_fn* getFunction(char const* name, bool inClassFolder);

  /// Makes `function` code of the class, which gives it the class's access.
  void claim(Mfh_VELKOR_fn& function) const;

  /// Whether the file may have changed; checkClassFile finds out, and clears the mark if not.
  bool fileChanged() const { return fileChanged_; }
  /// Whether that of any class may have. While none may, a use of a class need not look at the
  /// files of its ancestors.
  static bool anyFileChanged() { return changedFiles_ > 0; }
  ClassFileState checkClassFile();

  /// Forgets the file, and has the class's methods forget their functions.
  void reset();
  /// Forgets the file and lets its module go, so that the next load of the class's name reads it
  /// anew, for a class that has left its tables. Its destructor does the same. Only the first call
  /// does anything.
  void release() noexcept;
  /// Whether the record has let go of its file. From then on a newer read of the file, by another
  /// record, may stand on the module, and this record neither holds, listens to nor releases it
  /// again; its class's last code still finds the file that the name leads to.
  bool hasLetGo() const { return letGo_; }
  /// For a class that comes back to its tables after a release, no other class having read the
  /// file meanwhile: the record stands for the file again, as a reset one does.
  void reclaim() noexcept;
  std::uint64_t resetCount() const { return resetCount_; }

  /// For class folders of the class's name that hold no class file, as they come and go.
  void noteFolderChange() { ++folderChangeCount_; }
  std::uint64_t folderChangeCount() const { return folderChangeCount_; }

  /// Whether the file is being loaded, or its code is running or locked.
  bool isModuleBusy() const { return module_ && module_->is_in_use(); }
  bool hasClassFileInFolder(tolDir folder) const;

  /// The folder of the file; the null folder while the file is forgotten.
  tolDir folder() const { return folder_; }
  /// The folder of the file that was found last, if it is still on the path.
  tolDir moduleFolder() const;
  /// The full paths of the folders of that file, and of the one that the class was defined from.
  char const* currentDirectory() const { return module_->get_hdir(); }
  char const* originalDirectory() const { return loadModule_->get_hdir(); }

 private:
  struct DestroyTimeStamp {
    void operator()(tolTimeStamp* stamp) const { tolDestroyTimeStamp(stamp); }
  };

  /// This can be the end of the class, and so of this handle.
  void onModuleUnloaded() override;

  Mfh_VELKOR_fn* findClassFile();
  void adoptFunction();
  void dropFunction() noexcept;
  void releaseModule() noexcept;
  bool isEdited() const;
  void markFileChanged(bool changed) noexcept;

  ZELNameID className_;
  std::unique_ptr<tolTimeStamp, DestroyTimeStamp> timeStamp_;
  Mfh_VELKOR_fn* classFileFunction_;  ///< Null while the file is forgotten.
  Mlm_VELKOR_fn* const loadModule_;   ///< That of the file that the class was defined from.
  Mlm_VELKOR_fn* module_;             ///< That of the file that was found last.
  tolDir folder_;
  std::uint64_t resetCount_ = 0;
  std::uint64_t folderChangeCount_ = 0;
  std::uint32_t refreshGeneration_ = currentPathGeneration();
  bool fileChanged_ = false;
  bool letGo_ = false;
  bool const inClassFolder_;

  static inline std::size_t changedFiles_ = 0;  ///< The handles whose fileChanged_ is set.
};

}  // namespace zelo
