#include <utility>

#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/bridge/startup.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classdef/files/class_file.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/context.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {
namespace {

/// Class folders are known by their names when they leave the path; other folders need a record.
bool needsFolderRecord(tolDir folder) {
  tolDirType const type = tolGetDirType(folder);
  return type == tolDIR_PACKAGE ||
         (type != tolDIR_NONE && tolGetDirType(tolGetParentDir(folder)) == tolDIR_NONE);
}

Mfh_VELKOR_fn* functionKnownTo(Mfh_VELKOR_fn& file, char const* name) {
  return file.get_function(Mdispatcher::pDMain->set_sfuncname_to_funcidx(name));
}

tolDir folderOf(Mlm_VELKOR_fn const* module) {
  return Mdispatcher::pDMain->get_pathctx()->get_toldir_from_fullpath(module ? module->get_hdir()
                                                                             : nullptr);
}

}  // namespace

MClassFileHandle::MClassFileHandle(ZELNameID className, char const* path, bool inClassFolder)
    : className_(std::move(className)),
      timeStamp_(tolCreateTimeStamp()),
      classFileFunction_(Mdispatcher::pDMain->create_fh_VELKOR_fn(path, nullptr)),
      loadModule_(classFileFunction_->get_module()),
      module_(loadModule_),
      inClassFolder_(inClassFolder) {
  // From the start: the file may be edited between its parse and the first use of the class.
  set_module(module_);
}

MClassFileHandle::~MClassFileHandle() {
  release();
  markFileChanged(false);
}

void MClassFileHandle::recordLoadedFile() {
  if (!classFileFunction_) return;
  adoptFunction();
  Mlm_file const* const file = loadModule_->as_file();
  if (!file) return;

  if (file->get_state() == Mlm_LOADED) {
    tolCopyTimeStamp(timeStamp_.get(), file->get_timestamp());
  } else {
    tolGetTimeStampFromDir(file->get_dir(), file->get_filename(), timeStamp_.get());
  }
  if (needsFolderRecord(file->get_dir()))
    getSystemContext().recordClassInFolder(file->get_hdir(), className_);
}

Mfh_VELKOR_fn* MClassFileHandle::findClassFile() {
  dropFunction();
  refreshGeneration_ = currentPathGeneration();
  Mfh_VELKOR_fn* const function = findClassFileFunction(className_.c_str());
  if (!function) return nullptr;
  if (hasLetGo()) {
    // Looked up on each call, since nothing tells this record of the file's unloads any more. The
    // lookup itself may have ended the class.
    claim(*function);
    return function;
  }

  if (function->get_module() != module_) releaseModule();
  module_ = function->get_module();
  classFileFunction_ = function;
  ScopeExit undo([this] { dropFunction(); });
  adoptFunction();
  undo.dismiss();
  return classFileFunction_;
}

void MClassFileHandle::adoptFunction() {
  claim(*classFileFunction_);
  classFileFunction_->set_class_file(true);
  set_module(module_);
  if (Mlm_file const* const file = module_->as_file()) folder_ = file->get_dir();
}

void MClassFileHandle::claim(Mfh_VELKOR_fn& function) const {
  if (Mobject_system* const objectSystem = droGetObjectSystem()) {
    function.set_typeidx(objectSystem->registerClassName(className_.c_str()));
  }
}

void MClassFileHandle::dropFunction() noexcept {
  if (!std::exchange(classFileFunction_, nullptr)) return;
  markFileChanged(true);
  folder_ = {};
  set_module(nullptr);
}

void MClassFileHandle::releaseModule() noexcept {
  Mlm_VELKOR_fn* const module = std::exchange(module_, nullptr);
  if (!module || module->get_state() != Mlm_LOADED) return;
  module->increment_use_count();
  module->release();
  module->decrement_use_count();
}

void MClassFileHandle::release() noexcept {
  if (std::exchange(letGo_, true)) return;
  dropFunction();
  releaseModule();
}

void MClassFileHandle::reclaim() noexcept {
  // Dropped since the release, and so found again, and listened to, by the next refresh.
  letGo_ = false;
}

void MClassFileHandle::reset() {
  dropFunction();
  ++resetCount_;
  notifyClassDefinitionsChanged();
}

void MClassFileHandle::onModuleUnloaded() {
  Mlm_LoadModuleClient::onModuleUnloaded();
  // The class that its name finds is not this record's any more.
  if (hasLetGo()) return;
  reset();
  clearClassIfUnused(findDefinedClass(className_));
}

Mfh_VELKOR_fn* MClassFileHandle::getFunction(char const* name, bool inClassFolder) {
  Mfh_VELKOR_fn* const file = name && *name ? refresh() : nullptr;
  if (!file) return nullptr;

  if (!inClassFolder) {
    ScopedValue const localsOnly(file->get_context().searchPrivate, false);
    return functionKnownTo(*file, name);
  }
  std::string_view const text = name;
  if (text.starts_with(kPrivatePrefix)) return functionKnownTo(*file, name + kPrivatePrefix.size());
  std::size_t const dot = text.rfind('.');
  // The folder of the file found, which is that of `module_` unless the record has let go.
  return findFunctionFile(folderOf(file->get_module()), dot == text.npos ? name : name + dot + 1);
}

ClassFileState MClassFileHandle::checkClassFile() {
  if (!fileChanged_) return ClassFileState::Unchanged;
  // Its class has left its tables: no edit reaches it, and its objects are of the old file.
  if (hasLetGo()) return ClassFileState::Edited;
  if (Mdispatcher::pDMain) Mdispatcher::pDMain->set_FuncidxTuple_volatile(className_.c_str());
  if (!refresh()) return ClassFileState::Missing;

  // However the path has moved since the class was made, refresh has found the file that its name
  // leads to now. A file has one module, so another module is another file.
  if (module_ != loadModule_) return ClassFileState::Replaced;
  if (isEdited()) return ClassFileState::Edited;
  markFileChanged(false);
  return ClassFileState::Unchanged;
}

void MClassFileHandle::markFileChanged(bool changed) noexcept {
  if (std::exchange(fileChanged_, changed) == changed) return;
  changed ? ++changedFiles_ : --changedFiles_;
}

bool MClassFileHandle::isEdited() const {
  Mlm_file const* const file = module_->as_file();
  if (!file) return false;
  if (file->get_state() == Mlm_LOADED)
    return tolIsFileTimeStampDifferent(timeStamp_.get(), file->get_timestamp());
  // The stamp stays that of the text that the class was built from, however often it is compared.
  return tolHasFileChanged(file->get_dir(), file->get_filename(), timeStamp_.get(),
                           /*update=*/false);
}

bool MClassFileHandle::hasClassFileInFolder(tolDir folder) const {
  return hasFunctionFile(folder, splitQualifiedName(className_.c_str()).unqualified.c_str());
}

tolDir MClassFileHandle::moduleFolder() const { return folderOf(module_); }

}  // namespace zelo
