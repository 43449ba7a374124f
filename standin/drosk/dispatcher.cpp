// A dispatcher's life, its files, and how it follows their changes.

#include <algorithm>
#include <filesystem>
#include <limits>

#include <standin/drosk/control.hpp>
#include <standin/drosk/state.hpp>

namespace standin {
namespace {

class BuiltinFunction final : public Mfh_VELKOR_fn {
 public:
  BuiltinFunction(Mlm_VELKOR_fn& module, int funcidx, qvGateway function, int classID,
                  std::uint32_t attributes)
      : Mfh_VELKOR_fn(module.get_dispatcher(), &module, nullptr, nullptr, funcidx, classID,
                      static_cast<int>(attributes), true, false, false, 0),
        function_(function) {}

  void dispatchCall(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) override {
    function_(nlhs, plhs, nrhs, const_cast<qvArray const**>(prhs));
  }

 private:
  qvGateway function_;
};

class TopLevelFunction final : public Mfh_VELKOR_fn {
 public:
  TopLevelFunction(Mlm_VELKOR_fn& module, int funcidx)
      : Mfh_VELKOR_fn(module.get_dispatcher(), &module, nullptr, nullptr, funcidx, 0, -1, false,
                      false, false, 0) {}

  void dispatchCall(int, qvArray**, int, qvArray**) override {}
};

/// Tells the object system that a class folder has gained or lost the file of a method.
void announceMethod(Mdispatcher& dispatcher, tolDir dir, int funcidx) {
  Mobject_system* const objectSystem = dispatcher.get_object_system();
  if (!objectSystem || tolGetDirType(dir) != tolDIR_CLASS) return;
  if (tolGetDirType(tolGetParentDir(dir)) == tolDIR_PACKAGE) return;
  if (int const classID = objectSystem->findClassID(tolGetBaseDirName(dir))) {
    objectSystem->methodDefined(classID, funcidx);
    objectSystem->invalidateMethod(classID, funcidx);
  }
}

/// What a file is called from outside: "geo.Circle" for both places that a class file can have.
std::string outwardName(FileModule const& module) {
  std::string const own = std::string(module.get_name()) + '.';
  bool const namesake = module.isInClassFolder() && ('.' + module.prefix()).ends_with('.' + own);
  return namesake ? module.prefix() : module.prefix() + own;
}

bool hides(FileModule const& newcomer, FileModule const& other) {
  if (&newcomer == &other || outwardName(newcomer) != outwardName(other)) return false;
  tolDir const dir = newcomer.get_dir();
  if (tolGetDirType(dir) == tolDIR_PRIVATE) return false;
  if (tolGetPathDir(dir) == tolGetPathDir(other.get_dir())) return newcomer.isInClassFolder();
  return tolSelectDirFirstOnPath(dir, other.get_dir()) == dir;
}

}  // namespace

ResidentModule::ResidentModule(Mdispatcher& dispatcher, Mlm_kind kind)
    : Mlm_VELKOR_fn(&dispatcher, nullptr), kind_(kind) {
  load();
}

Mfh_VELKOR_fn* ResidentModule::adopt(std::unique_ptr<Mfh_VELKOR_fn> function) {
  functions_.push_back(std::move(function));
  set_FunctionHandle(functions_.front().get());
  return functions_.back().get();
}

Mfh_VELKOR_fn* addBuiltin(Mdispatcher& dispatcher, char const* name, qvGateway function,
                          int classID, std::uint32_t attributes) {
  Mdispatcher::State& state = dispatcher.state();
  int const funcidx = dispatcher.set_sfuncname_to_funcidx(name);
  Mfh_VELKOR_fn* const builtin = state.builtins.adopt(
      std::make_unique<BuiltinFunction>(state.builtins, funcidx, function, classID, attributes));
  if (classID == 0) {
    state.tuples[funcidx].builtin = builtin;
  } else {
    dispatcher.get_object_system()->addBuiltinImplementation(builtin);
    state.tuples[funcidx].hasImplementations = true;
  }
  return builtin;
}

}  // namespace standin

Mdispatcher* Mdispatcher::pDMain = nullptr;
varnCpuCycleCounter Mdispatcher::dro_counter;

Mdispatcher::State::State(Mdispatcher& owner)
    : dispatcher(owner),
      path(standin::makePath(*this)),
      pathContext(path.get()),
      tuples(1),
      builtins(owner, Mlm_KIND_BUILTIN),
      topLevel(owner, Mlm_KIND_FILE) {}

void Mdispatcher::State::onPathChanged() {
  if (++dispatcher.generation_ == std::numeric_limits<std::uint32_t>::max()) {
    dispatcher.generation_ = 1;
  }
  dispatcher.invalidate_lookups(droREASON_PATH, nullptr);
}

void Mdispatcher::State::onFileChanged(tolDir dir, std::string const& fileName,
                                       standin::FileChange change) {
  using standin::FileChange;
  dispatcher.invalidate_lookups(droREASON_PATH, tolGetDirName(dir));
  char const* const dot = tolFindFileExt(fileName.c_str());
  if (!dot || dispatcher.get_iExtension(dot + 1, false) < 0) return;

  int const funcidx =
      dispatcher.set_sfuncname_to_funcidx(std::string(fileName.c_str(), dot).c_str());
  if (change != FileChange::Edited) standin::announceMethod(dispatcher, dir, funcidx);
  if (change == FileChange::LeftPath || tuples[funcidx].modules.empty()) return;

  std::string const file = tolGetDirName(dir) + (kTolPathSeparator + fileName);
  standin::FileModule& own =
      *standin::fileOf(dispatcher.create_fh_VELKOR_fn(file.c_str(), nullptr));
  if (change != FileChange::Appeared || own.isOutOfDate()) own.release();
  if (change != FileChange::Appeared) return;
  for (standin::FileModule* other : std::vector(tuples[funcidx].modules)) {
    if (standin::hides(own, *other)) other->release();
  }
}

Mdispatcher::Mdispatcher() : state_(std::make_unique<State>(*this)) {
  state_->topLevel.adopt(std::make_unique<standin::TopLevelFunction>(
      state_->topLevel, set_sfuncname_to_funcidx("<top level>")));
}

Mdispatcher::~Mdispatcher() {
  if (pDMain == this) pDMain = nullptr;
}

Mfh_VELKOR_fn* Mdispatcher::get_top_level_function() const {
  return state_->topLevel.get_FunctionHandle();
}

tolDir droPathContext::get_toldir_from_fullpath(char const* fullPath) const {
  return fullPath ? standin::findDir(path_, fullPath) : tolDir{};
}

tolPath Mdispatcher::get_path() const { return state_->path.get(); }

droPathContext const* Mdispatcher::get_pathctx() const { return &state_->pathContext; }

char const* Mdispatcher::get_cwd() const { return tolGetDirName(tolGetCWD(get_path())); }

tolExtensions Mdispatcher::get_extensions() const { return standin::kFileExtensions; }

int Mdispatcher::get_iExtension(char const* extension, bool ignoreCase) const {
  tolExtensions const known = get_extensions();
  for (int i = 0; extension && known[i]; ++i) {
    if (ignoreCase ? droCaseInsensitivePredicate()(known[i], extension)
                   : std::string_view(known[i]) == extension) {
      return i;
    }
  }
  return -1;
}

Mfh_VELKOR_fn* Mdispatcher::create_fh_VELKOR_fn(char const* path, char const* name) {
  path = add_name(path, droNAME_PATH);
  auto found = state_->modules.find(path);
  if (found == state_->modules.end()) {
    auto module = std::make_unique<standin::FileModule>(*this, path, name);
    found = state_->modules.emplace(path, std::move(module)).first;
    state_->tuples[found->second->main().get_funcidx()].modules.push_back(found->second.get());
  }
  return &found->second->main();
}

Mlm_VELKOR_fn* Mdispatcher::get_LoadModule(char const* path) {
  std::error_code ignored;
  if (!path || !std::filesystem::is_regular_file(path, ignored)) return nullptr;
  return create_fh_VELKOR_fn(path, nullptr)->get_module();
}
