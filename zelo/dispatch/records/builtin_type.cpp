#include <zelo/dispatch/hook.hpp>
#include <zelo/dispatch/records/builtin_type.hpp>

namespace zelo {
namespace {

Mfh_VELKOR_fn* choose(Mfunction_handle* handle, std::uint32_t attributes) {
  Mfunction_handle* const chosen = handle ? handle->lookup(static_cast<int>(attributes)) : nullptr;
  return chosen ? chosen->as_velkor_fn() : nullptr;
}

bool liesInFolder(Mfh_VELKOR_fn const& function) {
  return function.get_module() && function.get_module()->get_hdir();
}

}  // namespace

Mfh_VELKOR_fn* BuiltinTypeMethodInfo::lookupTarget(Mobject_system_impl& hook, int classID,
                                                   std::uint32_t attributes) {
  if (!target_) buildTarget(hook, classID);
  return choose(target_, attributes);
}

void BuiltinTypeMethodInfo::buildTarget(Mobject_system_impl& hook, int classID) {
  Mfh_VELKOR_fn* const file = methodFile ? methodFile->getMethodFileHandle(hook) : nullptr;
  if (implementations_.empty() ||
      (file && !hook.dispatcher()->isBuiltinAheadOnPath(file, implementations_.front()))) {
    target_ = file;
    return;
  }
  chooser_ = Mfh_dominantAttributes::buildDominantHandle(hook.dispatcher(), classID,
                                                         implementations_, file);
  target_ = chooser_.get();
}

void BuiltinTypeMethodInfo::dropTarget() {
  target_ = nullptr;
  chooser_.reset();
}

Mfh_VELKOR_fn* BuiltinTypeMethodInfo::lookupBuiltin(Mdispatcher* dispatcher, int classID,
                                                    std::uint32_t attributes) {
  if (!builtinDispatch_ && !implementations_.empty()) {
    builtinDispatch_ =
        Mfh_dominantAttributes::buildDominantHandle(dispatcher, classID, implementations_, nullptr);
  }
  return choose(builtinDispatch_.get(), attributes);
}

MBuiltinType::MBuiltinType(Mobject_system_impl& hook, int classID)
    : MAbstractType(kKind, hook, classID) {
  // A built-in type is always in use.
  instanceCreated();
}

void MBuiltinType::addBuiltinImplementation(Mfh_VELKOR_fn* implementation) {
  methods_[implementation->get_funcidx()].addImplementation(implementation);
}

void MBuiltinType::addMethodFile(int funcidx, char const* extension, char const* directory) {
  std::optional<MethodFileRecord>& file = methods_[funcidx].methodFile;
  if (!file) file.emplace(classID(), classID(), funcidx, extension, directory);
}

bool MBuiltinType::methodDefined(int definingClassID, int funcidx) {
  BuiltinTypeMethodInfo& method = methods_[funcidx];
  if (!method.methodFile) {
    method.methodFile.emplace(definingClassID, definingClassID, funcidx);
  } else if (!method.methodFile->adoptDefiningClass(hook(), definingClassID)) {
    return false;
  }
  method.dropTarget();
  return true;
}

void MBuiltinType::invalidateMethod(int funcidx) {
  if (BuiltinTypeMethodInfo* const method = find(funcidx)) method->dropTarget();
}

void MBuiltinType::forgetFoundMethodFiles() {
  for (auto& [funcidx, method] : methods_) {
    if (!method.methodFile) continue;
    method.methodFile->searchAgain();
    method.dropTarget();
  }
}

Mfh_VELKOR_fn* MBuiltinType::lookupBuiltin(int funcidx, std::uint32_t attributes) {
  BuiltinTypeMethodInfo* const method = find(funcidx);
  return method ? method->lookupBuiltin(hook().dispatcher(), classID(), attributes) : nullptr;
}

Mfh_VELKOR_fn* MBuiltinType::lookupMethodInType(int funcidx, std::uint32_t attributes,
                                                droLookupFailure* failure) {
  readClassFoldersOnce();
  BuiltinTypeMethodInfo* const own = find(funcidx);
  BuiltinTypeMethodInfo* const method =
      own ? own : findAliasEntry(methods_, hook().dispatcher(), funcidx);
  Mfh_VELKOR_fn* const target =
      method ? method->lookupTarget(hook(), classID(), attributes) : nullptr;
  // Only a file answers to another name.
  if (target && (own || liesInFolder(*target))) return target;
  reportLookupFailure(failure, classID(), method ? attributes : kAnyAttributes);
  return nullptr;
}

void MBuiltinType::listMethods(std::vector<droMethodDescription>& methods, MethodListing listing) {
  readClassFoldersOnce();
  collectMethodDescriptions(methods, listing);
}

std::vector<MAbstractType::InheritedMethod> MBuiltinType::getInheritedMethods() const {
  std::vector<InheritedMethod> inherited;
  for (auto const& [funcidx, method] : methods_) inherited.push_back({funcidx, classID()});
  return inherited;
}

std::vector<int> MBuiltinType::getMethodIndexes() {
  std::vector<int> indexes;
  for (auto const& [funcidx, method] : methods_) indexes.push_back(funcidx);
  return indexes;
}

void MBuiltinType::readClassFoldersOnce() {
  if (!foldersRead_) readClassFolders();
  foldersRead_ = true;
}

}  // namespace zelo
