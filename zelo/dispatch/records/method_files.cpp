#include <string>

#include <zelo/core/text.hpp>
#include <zelo/dispatch/hook.hpp>
#include <zelo/dispatch/records/method_files.hpp>

namespace zelo {
namespace {

std::vector<tolDir> classFolders(Mdispatcher const& dispatcher, char const* className) {
  std::vector<tolDir> folders;
  tolDir folder = tolGetNullDir(dispatcher.get_path());
  while (true) {
    folder = tolGetNextMethodClassDir(dispatcher.get_path(), folder, className, tolCASE_EXACT);
    if (tolGetDirType(folder) == tolDIR_NONE) return folders;
    folders.push_back(folder);
  }
}

FunctionFile splitFunctionFile(Mdispatcher& dispatcher, char const* path) {
  std::string directory;
  char const* const fileName = orEmpty(tolSeparatePathName(path, &directory));
  char const* const dot = tolFindFileExt(fileName);
  std::string const baseName = dot ? std::string(fileName, dot) : fileName;
  return {dispatcher.add_name(directory.c_str(), droNAME_PATH),
          dispatcher.set_sfuncname_to_funcidx(baseName.c_str()),
          dispatcher.add_name(dot ? dot + 1 : "")};
}

/// The path of the file, or null.
char const* findMethodFileInClassFolders(Mdispatcher const& dispatcher, char const* className,
                                         char const* methodName) {
  char const* found = nullptr;
  auto const search = [&](tolDir folder) {
    return droSearchFile(methodName, dispatcher.get_extensions(), folder, &found) > 0;
  };
  for (tolDir const folder : classFolders(dispatcher, className)) {
    if (search(folder)) return found;
  }
  // The current folder counts when it is itself a folder of the class.
  std::string owner;
  bool const inCurrentFolder = search(tolGetCWD(dispatcher.get_path())) &&
                               tolGetObjectNameFromPath(dispatcher.get_path(), found, owner) &&
                               compareTextNoCase(owner.c_str(), className) == 0;
  return inCurrentFolder ? found : nullptr;
}

struct FoundFile {
  char const* path = nullptr;
  int classID = 0;
};

FoundFile findMethodFileInHierarchy(Mobject_system_impl& hook, int classID, char const* method) {
  if (char const* const path =
          findMethodFileInClassFolders(*hook.dispatcher(), hook.getClassName(classID), method)) {
    return {path, classID};
  }
  for (int const superclass : hook.getSuperclasses(classID)) {
    // Every old-style class derives from "struct", but its method files are no methods of theirs.
    if (superclass == kQvStruct) continue;
    FoundFile const found = findMethodFileInHierarchy(hook, superclass, method);
    if (found.path) return found;
  }
  return {};
}

}  // namespace

bool hasClassFolder(Mdispatcher const& dispatcher, char const* className) {
  return !classFolders(dispatcher, className).empty();
}

std::vector<FunctionFile> listClassFolderFiles(Mdispatcher& dispatcher, char const* className) {
  std::vector<FunctionFile> files;
  for (tolDir const folder : classFolders(dispatcher, className)) {
    droSearch search(nullptr, dispatcher.get_extensions(), folder, tolCASE_IGNORE);
    while (char const* const path = search.find()) {
      if (!tolIsPrivateDirName(path)) files.push_back(splitFunctionFile(dispatcher, path));
    }
  }
  return files;
}

void MethodFileRecord::replaceFile(char const* extension, char const* directory) {
  definingClassID_ = ownerClassID_;
  extension_ = extension;
  directory_ = directory;
  handle_ = nullptr;
}

bool MethodFileRecord::adoptDefiningClass(Mobject_system& hook, int classID) {
  // A search that found nothing rested on the folders of every class that the owner derives from.
  bool const foundNothing = !unresolved_ && !directory_;
  bool const nearer =
      hook.isa(classID, definingClassID_) ||
      (hook.isa(ownerClassID_, classID) &&
       (foundNothing || hook.findNearerClass(ownerClassID_, classID, definingClassID_) == classID));
  if (nearer) *this = MethodFileRecord(ownerClassID_, classID, functionIndex_);
  return nearer;
}

Mfh_VELKOR_fn* MethodFileRecord::getMethodFileHandle(Mobject_system_impl& hook) {
  if (handle_ || !hook.dispatcher()) return handle_;
  if (unresolved_) resolveMethodFile(hook);
  unresolved_ = false;
  if (!directory_) return nullptr;

  Mdispatcher& dispatcher = *hook.dispatcher();
  std::string const path = std::string(directory_) + kTolPathSeparator +
                           dispatcher.get_hfuncname(functionIndex_) + '.' + extension_;
  handle_ = dispatcher.create_fh_VELKOR_fn(path.c_str(), nullptr);
  return handle_;
}

void MethodFileRecord::resolveMethodFile(Mobject_system_impl& hook) {
  Mdispatcher& dispatcher = *hook.dispatcher();
  // From the owner, as a first lookup would: the defining class may lie on one branch of several,
  // and the file on another.
  FoundFile const found =
      findMethodFileInHierarchy(hook, ownerClassID_, dispatcher.get_hfuncname(functionIndex_));
  if (!found.path) {
    directory_ = nullptr;
    return;
  }
  FunctionFile const file = splitFunctionFile(dispatcher, found.path);
  definingClassID_ = found.classID;
  // A file system that ignores case may have answered with another function's file.
  if (file.funcidx != functionIndex_) return;
  extension_ = file.extension;
  directory_ = file.directory;
}

}  // namespace zelo
