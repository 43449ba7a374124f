#include <algorithm>
#include <utility>

#include <standin/drosk/control.hpp>
#include <standin/qv/control.hpp>

namespace {

class ModuleUse {
 public:
  explicit ModuleUse(Mlm_VELKOR_fn* module) : module_(module) {
    if (module_) module_->increment_use_count();
  }
  ModuleUse(ModuleUse const&) = delete;
  ModuleUse& operator=(ModuleUse const&) = delete;
  ~ModuleUse() {
    if (module_) module_->decrement_use_count();
  }

 private:
  Mlm_VELKOR_fn* module_;
};

class Counted {
 public:
  explicit Counted(int& count) : count_(++count) {}
  Counted(Counted const&) = delete;
  Counted& operator=(Counted const&) = delete;
  ~Counted() { --count_; }

 private:
  int& count_;
};

}  // namespace

Mfunction_handle::Mfunction_handle(Mdispatcher* dispatcher, int typeidx)
    : dispatcher_(dispatcher), typeidx_(typeidx) {}

Mfunction_handle::~Mfunction_handle() = default;

Mfunction_handle* Mfunction_handle::lookup(int) { return this; }

Mfunction_handle* Mfunction_handle::lookup(int count, Mtypeidx_attributes** arguments) {
  std::uint32_t attributes = 0;
  for (int i = 0; i < count; ++i) attributes |= arguments[i]->attributes;
  return lookup(static_cast<int>(attributes));
}

Mfunction_handle* Mfunction_handle::lookup(int count, qvArray** arguments) {
  std::uint32_t attributes = 0;
  for (int i = 0; i < count; ++i) attributes |= arguments[i]->get_attributes();
  return lookup(static_cast<int>(attributes));
}

void Mfunction_handle::dispatch_fh(droWorkspace*, int nlhs, qvArray** plhs, int nrhs,
                                   qvArray** prhs) {
  dispatch_fh(nlhs, plhs, nrhs, prhs);
}

char const* Mfunction_handle::get_signature() const { return nullptr; }

Mfh_error* Mfunction_handle::as_error() { return nullptr; }

Mfh_VELKOR_fn* Mfunction_handle::as_velkor_fn() { return nullptr; }

void Mfunction_handle::dispatch(int nlhs, qvArray** plhs, int nrhs, qvArray const* const* prhs) {
  try {
    dispatch_fh(nlhs, plhs, nrhs, const_cast<qvArray**>(prhs));
  } catch (std::exception const& error) {
    standin::recordLastError(error);
    throw;
  }
}

Mfh_error::Mfh_error(Mdispatcher* dispatcher, int funcidx)
    : Mfunction_handle(dispatcher, 0), funcidx_(funcidx) {}

void Mfh_error::dispatch_fh(int, qvArray**, int nrhs, qvArray** prhs) {
  report_and_throw(get_dispatcher(), funcidx_, nrhs > 0 ? qvGetTypeID(prhs[0]) : 0);
}

Mfh_error* Mfh_error::as_error() { return this; }

void Mfh_error::report_and_throw(Mdispatcher* dispatcher, int funcidx, int typeidx) {
  char const* const name = dispatcher->get_hfuncname(funcidx);
  if (typeidx == 0) {
    qvErrMsgIdAndTxt("VELKOR:UndefinedFunction", "Undefined function or variable '%s'.", name);
  }
  qvErrMsgIdAndTxt("VELKOR:UndefinedFunction",
                   "Undefined function or method '%s' for input arguments of type '%s'.", name,
                   dispatcher->get_htypename(typeidx));
}

Mfh_VELKOR_fn::Mfh_VELKOR_fn(Mdispatcher* dispatcher, Mlm_VELKOR_fn* module, Mfh_VELKOR_fn* parent,
                             droFunctionMetadata*, int funcidx, int typeidx, int attributes,
                             bool builtin, bool isStatic, bool restricted, int)
    : Mfunction_handle(dispatcher, typeidx),
      module_(module),
      parent_(parent),
      name_(dispatcher->get_hfuncname(funcidx)),
      funcidx_(funcidx),
      attributes_(static_cast<std::uint32_t>(attributes)),
      builtin_(builtin),
      static_(isStatic),
      restricted_(restricted) {
  if (module_) module_->handles_.push_back(this);
}

Mfh_VELKOR_fn::~Mfh_VELKOR_fn() {
  if (!module_) return;
  auto& handles = module_->handles_;
  // From the back, where the short-lived ones are.
  handles.erase(std::next(std::find(handles.rbegin(), handles.rend(), this)).base());
}

void Mfh_VELKOR_fn::dispatch_fh(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
  if (builtin_) return dispatchCall(nlhs, plhs, nrhs, prhs);

  // The module's use ends last, since that may delete the module and this function with it.
  ModuleUse const moduleUse(module_);
  Counted const functionUse(useCount_);
  prepareCall();
  standin::CallFrame const frame(*this);
  dispatchCall(nlhs, plhs, nrhs, prhs);
}

Mfh_VELKOR_fn* Mfh_VELKOR_fn::as_velkor_fn() { return this; }

bool Mfh_VELKOR_fn::describeForWhich(char const**, char const**, char const**) { return false; }

void Mfh_VELKOR_fn::prepareCall() {
  if (module_) module_->load();
}

void Mfh_VELKOR_fn::forwardToFileFunction(std::vector<int>& ids, std::vector<char const*>* names) {
  ids.push_back(funcidx_);
  if (names) names->push_back(name_);
}

void Mfh_VELKOR_fn::narginout(int* nargin, int* nargout) { *nargin = *nargout = -1; }

qvArray* Mfh_VELKOR_fn::getHeldArray() { return nullptr; }

Mfh_VELKOR_fn* Mfh_VELKOR_fn::get_function(int) { return nullptr; }

void Mfh_VELKOR_fn::compute_closure(char const*, std::vector<int>&, std::vector<char const*>*) {}

char const* Mfh_VELKOR_fn::get_complete_name() const { return name_; }

void Mfh_VELKOR_fn::add_import(char const* name) {
  if (std::find(imports_.begin(), imports_.end(), name) == imports_.end()) imports_.push_back(name);
}

std::vector<char const*> Mfh_VELKOR_fn::get_imports(bool inherited) const {
  std::vector<char const*> imports = imports_;
  for (Mfh_VELKOR_fn const* outer = parent_; inherited && outer; outer = outer->parent_) {
    imports.insert(imports.end(), outer->imports_.begin(), outer->imports_.end());
  }
  return imports;
}

namespace Quorvane::Dispatcher {

NamedFunctionException::NamedFunctionException(std::string function, std::string id,
                                               std::string message)
    : function_(std::move(function)), id_(std::move(id)), message_(std::move(message)) {}

std::string const& NamedFunctionException::GetID() const { return id_; }

std::string const& NamedFunctionException::GetMessageTxt() const { return message_; }

std::string const& NamedFunctionException::GetFunctionName() const { return function_; }

void CreateAndThrowTranslatedException(char const* function, char const* id, char const* message) {
  throw NamedFunctionException(function, id, message);
}

}  // namespace Quorvane::Dispatcher
