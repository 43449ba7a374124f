#include <string_view>
#include <utility>

#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/bridge/class_files/search_path.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/dispatch/object_system.hpp>
#include <zelo/dispatch/opaque/function_handles.hpp>

namespace zelo {
namespace {

/// The function `className`.`methodName` inside the class-definition file whose main function is
/// `file`. Null if there is none, and for null.
Mfh_VELKOR_fn* findFileFunction(Mfh_VELKOR_fn* file, std::string const& className,
                                char const* methodName) {
  if (!file) return nullptr;
  file->get_module()->load();
  std::string const wanted = className + '.' + methodName;
  for (Mfh_VELKOR_fn* const function : file->get_module()->get_handles()) {
    if (function->get_hfuncname() == wanted) return function;
  }
  return nullptr;
}

/// Runs a constructor or a static function. A user error that leaves one of ours is given the
/// function's name, unless it has one or the function is internal.
template <class Call>
auto callUnderOwnName(Mfh_opaque& handle, Call call) {
  CounterBinGuard const timing(droBIN_OPAQUE_CALL);
  try {
    return call();
  } catch (Quorvane::Dispatcher::NamedFunctionException const&) {
    throw;
  } catch (Quorvane::System::IUserException const& error) {
    char const* const name = handle.get_hfuncname();
    if (!omIsZELO(handle.getHeldArray()) || name[0] == '\0' || name[0] == '_') throw;
    Quorvane::Dispatcher::CreateAndThrowTranslatedException(name, error.GetID().c_str(),
                                                            error.GetMessageTxt().c_str());
  }
}

}  // namespace

void droMethodSignatureError(char const* className, char const* methodName) {
  raiseMessageError("VELKOR:UndefinedFunction",
                    className ? Message::ERR_ZELO_UNDEFINED_FUNCTION_CLASS_NAME
                              : Message::ERR_ZELO_UNDEFINED_FUNCTION,
                    methodName, className);
}

qvArray* getFunctionOfOpaqueHandle(Mfh_VELKOR_fn* handle) {
  auto* const opaque = dynamic_cast<Mfh_opaque*>(handle);
  return opaque && !opaque->isConstructor() ? opaque->getHeldArray() : nullptr;
}

// Every kind

Mfh_opaque::Mfh_opaque(Role role, Mlm_opaque_base& module, int funcidx, int classID,
                       QvArrayHolder held)
    : Mfh_VELKOR_fn(module.get_dispatcher(), &module, /*parent=*/nullptr, /*metadata=*/nullptr,
                    funcidx, classID, /*attributes=*/-1, /*builtin=*/false,
                    /*isStatic=*/role == Role::Constructor || role == Role::Static,
                    /*restricted=*/role == Role::FirstArgumentMethod, 0),
      role_(role),
      table_(module.table_),
      held_(std::move(held)) {
  table_[funcidx] = this;
}

Mfh_opaque::~Mfh_opaque() {
  auto const entry = table_.find(get_funcidx());
  if (entry != table_.end() && entry->second == this) table_.erase(entry);
}

bool Mfh_opaque::describeForWhich(char const** path, char const** file, char const** text) {
  *path = *file = get_dispatcher()->add_name(placeText().c_str(), droNAME_PATH);
  *text = get_dispatcher()->add_name(kindText().c_str(), droNAME_PATH);
  return true;
}

void Mfh_opaque::forwardToFileFunction(std::vector<int>& ids, std::vector<char const*>* names) {
  if (Mfh_VELKOR_fn* const function = mainFunctionOf(methodFile())) {
    function->forwardToFileFunction(ids, names);
  }
}

bool Mfh_opaque::renewHeldArray(QvArrayHolder replacement) {
  if (!replacement) return false;
  held_ = std::move(replacement);
  return true;
}

void Mfh_opaque::raiseNoMatchingSignature() const {
  droMethodSignatureError(get_module()->get_name(), get_hfuncname());
}

std::string Mfh_opaque::methodFile() { return qvGetMethodFullPath(held_.get()); }

Mfh_VELKOR_fn* Mfh_opaque::mainFunctionOf(std::string const& path) const {
  if (path.empty()) return nullptr;
  Mdispatcher& dispatcher = *get_dispatcher();
  Mlm_VELKOR_fn const* const module =
      dispatcher.get_LoadModule(dispatcher.add_name(path.c_str(), droNAME_PATH));
  return module ? module->get_FunctionHandle() : nullptr;
}

void Mfh_opaque::countArgumentsAs(Mfh_VELKOR_fn* function, int* nargin, int* nargout) {
  if (function) return function->narginout(nargin, nargout);
  Mfh_VELKOR_fn::narginout(nargin, nargout);
}

// Methods

void Mfh_opaque_method::dispatchCall(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
  auto const& module = *static_cast<Mlm_opaque const*>(get_module());
  bool const usable = callbacks().isMethodArrayValid(getHeldArray()) ||
                      renewHeldArray(module.findMethodDescription(get_hfuncname()));
  CounterBinGuard const timing(droBIN_OPAQUE_CALL);
  if (!usable || !call(nlhs, plhs, nrhs, prhs)) raiseNoMatchingSignature();
}

std::string Mfh_opaque_method::kindText() const {
  return std::string(get_module()->get_name()) + " method";
}

bool Mfh_opaque_dynamic::call(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
  if (nrhs < 1 || prhs[0]->get_class_id() != kQvOpaque) return false;
  return qvGetCallbacks(prhs[0]).callMethodOnObject(getHeldArray(), prhs[0], nlhs, plhs, nrhs - 1,
                                                    prhs + 1);
}

bool Mfh_opaque_dynamic_all_args::call(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
  return callbacks().callMethod(getHeldArray(), nlhs, plhs, nrhs, prhs);
}

// Constructors

void Mfh_opaque_constructor::dispatchCall(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
  char const* const name = get_hfuncname();
  if (nlhs > 1) {
    raiseMessageError("VELKOR:dispatcher:tooManyOutputs", Message::ERR_ZELO_TOO_MANY_CTOR_OUTPUTS,
                      name);
  }
  if (callbacks().isClassArrayValid(getHeldArray()) ||
      renewHeldArray(QvArrayHolder::persistent(qvCreateClassArray(name)))) {
    plhs[0] = callUnderOwnName(*this, [&] {
      return callbacks().construct(getHeldArray(), nrhs, const_cast<qvArray const**>(prhs));
    });
  }
  if (!plhs[0]) {
    raiseMessageError("VELKOR:dispatcher:noMatchingConstructor",
                      Message::ERR_ZELO_NO_MATCHING_CONSTRUCTOR, name);
  }
}

void Mfh_opaque_constructor::narginout(int* nargin, int* nargout) {
  char const* const shortName = lastNameComponent(get_hfuncname());
  Mfh_VELKOR_fn* const file = omIsZELO(getHeldArray())
                                  ? mainFunctionOf(getClassDefinitionFilePath(getHeldArray()))
                                  : nullptr;
  countArgumentsAs(findFileFunction(file, shortName, shortName), nargin, nargout);
}

std::string Mfh_opaque_constructor::methodFile() {
  QvArrayHolder const description(
      callbacks().findMethod(getHeldArray(), lastNameComponent(get_hfuncname())));
  return description ? qvGetMethodFullPath(description.get()) : std::string();
}

std::string Mfh_opaque_constructor::placeText() {
  qvArray const* const classArray = getHeldArray();
  std::string file = omIsZELO(classArray) ? getClassDefinitionFilePath(classArray) : methodFile();
  if (!file.empty()) return file;
  bool const isJava = std::string_view(qvGetSubclass(classArray)) == "java";
  return std::string(get_hfuncname()) + " is a " + (isJava ? "Java" : "built-in") + " method";
}

std::string Mfh_opaque_constructor::kindText() const {
  return std::string(get_hfuncname()) + " constructor";
}

// Static methods and package functions

void Mfh_opaque_static::dispatchCall(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
  bool const usable =
      callbacks().isMethodArrayValid(getHeldArray()) ||
      renewHeldArray(QvArrayHolder::persistent(qvCreateStaticMethodArray(get_hfuncname())));
  auto const call = [&] {
    return callbacks().callStaticMethod(getHeldArray(), nlhs, plhs, nrhs, prhs);
  };
  if (!usable || !callUnderOwnName(*this, call)) raiseNoMatchingSignature();
}

void Mfh_opaque_static::narginout(int* nargin, int* nargout) {
  if (!omIsZELO(getHeldArray())) return countArgumentsAs(nullptr, nargin, nargout);
  char const* const name = get_hfuncname();
  std::string const path = methodFile();
  Mfh_VELKOR_fn* function = mainFunctionOf(path);
  char const* const methodName = lastNameComponent(name);
  if (function && methodName != name && !isPackageFunction(name) &&
      tolIsFileClassdef(get_dispatcher()->get_path(), path.c_str())) {
    std::string const className(name, methodName - 1);
    function = findFileFunction(function, lastNameComponent(className.c_str()), methodName);
  }
  countArgumentsAs(function, nargin, nargout);
}

}  // namespace zelo
