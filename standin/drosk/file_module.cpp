#include <filesystem>
#include <utility>

#include <standin/drosk/file_module.hpp>
#include <standin/drosk/state.hpp>

namespace standin {
namespace {

int functionIndex(Mlm_VELKOR_fn const& module, char const* name) {
  return module.get_dispatcher()->set_sfuncname_to_funcidx(name);
}

}  // namespace

FileFunction::FileFunction(FileModule& module, FileFunction* main, char const* name)
    : Mfh_VELKOR_fn(module.get_dispatcher(), &module, main, nullptr, functionIndex(module, name),
                    main ? main->get_typeidx() : 0, -1, false, false, false, 0),
      module_(module) {}

void FileFunction::define(Code code, int nargin, int nargout) {
  code_ = std::move(code);
  nargin_ = nargin;
  nargout_ = nargout;
}

void FileFunction::undefine() {
  define(nullptr, -1, -1);
  clear_imports();
}

void FileFunction::dispatchCall(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
  if (!code_) Mfh_error::report_and_throw(get_dispatcher(), get_funcidx());
  code_(nlhs, plhs, nrhs, prhs);
}

bool FileFunction::describeForWhich(char const** path, char const** file, char const** text) {
  std::string description;
  if (Mobject_system* objectSystem = get_dispatcher()->get_object_system()) {
    objectSystem->describeFile(module_.get_path(), description);
  }
  *path = *file = module_.get_path();
  *text = get_dispatcher()->add_name(description.c_str());
  return true;
}

void FileFunction::narginout(int* nargin, int* nargout) {
  module_.load();
  *nargin = nargin_;
  *nargout = nargout_;
}

Mfh_VELKOR_fn* FileFunction::get_function(int funcidx) {
  module_.load();
  Mfh_VELKOR_fn* const found = get_context().searchPrivate ? module_.findPrivate(funcidx) : nullptr;
  if (found) return found;
  FileFunction* const local = module_.findLocal(funcidx);
  // A class file learns its class only after it has been read.
  if (local) local->set_typeidx(module_.main().get_typeidx());
  return local;
}

char const* FileFunction::get_complete_name() const {
  std::string prefix = module_.prefix();
  // A method of a class file has the class's name in its own.
  if (get_parent() && module_.isInClassFolder()) {
    prefix.pop_back();
    prefix.erase(prefix.rfind('.') + 1);
  }
  return get_dispatcher()->add_name((prefix + get_hfuncname()).c_str());
}

FileModule::FileModule(Mdispatcher& dispatcher, char const* path, char const* name)
    : Mlm_file(&dispatcher,
               dispatcher.add_name(name ? name : std::filesystem::path(path).stem().c_str())) {
  std::string directory;
  tolSeparatePathName(path, &directory);
  set_location(path, dispatcher.add_name(directory.c_str(), droNAME_PATH));
  readFolderNames();

  main_ = std::make_unique<FileFunction>(*this, nullptr, get_name());
  set_FunctionHandle(main_.get());
  Mobject_system* const objectSystem = dispatcher.get_object_system();
  if (inClassFolder_ && objectSystem) {
    std::string const className = prefix_.substr(0, prefix_.size() - 1);
    main_->set_typeidx(objectSystem->registerClassName(className.c_str()));
  }
}

FileModule::~FileModule() = default;

void FileModule::readFolderNames() {
  for (auto const& step : std::filesystem::path(get_hdir())) {
    std::string const name = step.string();
    if (name.starts_with('+') || name.starts_with('@')) {
      prefix_ += name.substr(1) + '.';
      inClassFolder_ = name.starts_with('@');
    } else if (!tolIsPrivateDirName(name.c_str())) {
      prefix_.clear();
      inClassFolder_ = false;
    }
  }
}

FileFunction& FileModule::local(std::string const& name) {
  auto& function = locals_[functionIndex(*this, name.c_str())];
  if (!function) function = std::make_unique<FileFunction>(*this, main_.get(), name.c_str());
  return *function;
}

FileFunction* FileModule::findLocal(int funcidx) const {
  auto const found = locals_.find(funcidx);
  bool const defined = found != locals_.end() && found->second && found->second->isDefined();
  return defined ? found->second.get() : nullptr;
}

Mfh_VELKOR_fn* FileModule::findPrivate(int funcidx) {
  Mdispatcher& dispatcher = *get_dispatcher();
  if (privateDirEpoch_ != dispatcher.state().epoch) {
    privateDir_ = privateDirOf(get_dir());
    privateDirEpoch_ = dispatcher.state().epoch;
  }
  if (privateDir_ == tolDir{}) return nullptr;
  std::string const file =
      findFile(privateDir_, dispatcher.get_hfuncname(funcidx), dispatcher.get_extensions());
  return file.empty() ? nullptr : dispatcher.create_fh_VELKOR_fn(file.c_str(), nullptr);
}

bool FileModule::isOutOfDate() const {
  tolTimeStamp stamp = stamp_;
  return get_state() == Mlm_LOADED && tolHasFileChanged(get_dir(), get_filename(), &stamp, false);
}

void FileModule::loadContents() {
  main_->undefine();
  for (auto const& [funcidx, function] : locals_) {
    if (function) function->undefine();
  }
  tolGetTimeStampFromDir(get_dir(), get_filename(), &stamp_);
  if (FileReader const read = get_dispatcher()->state().reader) read(*this);
}

tolDir FileModule::get_dir() const {
  return get_dispatcher()->get_pathctx()->get_toldir_from_fullpath(get_hdir());
}

char const* FileModule::get_filename() const { return tolSeparatePathName(get_path(), nullptr); }

void setFileReader(Mdispatcher& dispatcher, FileReader reader) {
  dispatcher.state().reader = reader;
}

void releaseFileModules(Mdispatcher& dispatcher) {
  std::vector<FileModule*> modules;
  for (auto const& [path, module] : dispatcher.state().modules) modules.push_back(module.get());
  for (FileModule* module : modules) module->release();
}

std::set<int> classesOfFiles(Mdispatcher& dispatcher) {
  std::set<int> classes;
  for (auto const& [path, module] : dispatcher.state().modules) {
    classes.insert(module->main().get_typeidx());
  }
  return classes;
}

}  // namespace standin
