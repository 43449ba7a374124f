// Which function a call reaches.
//
// Only the files that names stand for are cached here. Methods and constructors are asked of the
// object system each time: it has caches of its own, and knows when they go stale.

#include <algorithm>
#include <span>

#include <standin/drosk/state.hpp>
#include <standin/qv/elements.hpp>

namespace {

using Arguments = std::span<qvArray const* const>;

Arguments argumentsOf(int nrhs, qvArray const* const* prhs) {
  return {prhs, static_cast<std::size_t>(std::max(nrhs, 0))};
}

/// The class of the first argument that is inferior to no other.
int dominantClass(Mobject_system& objectSystem, Arguments arguments) {
  int rejected = -1;
  for (qvArray const* argument : arguments) {
    int const candidate = qvGetTypeID(argument);
    if (candidate == rejected) continue;
    bool const loses = std::any_of(arguments.begin(), arguments.end(), [&](qvArray const* other) {
      int const otherClass = qvGetTypeID(other);
      return otherClass != candidate && objectSystem.isInferior(candidate, otherClass);
    });
    if (!loses) return candidate;
    rejected = candidate;
  }
  Mobject_system::precedenceError();
}

Mfunction_handle* findMethod(Mobject_system& objectSystem, int funcidx, Arguments arguments) {
  int const first = qvGetTypeID(arguments.front());
  droCallRecord call{first, first, 0};
  // The first argument's class usually wins. It is tried in the pass that reads the attributes,
  // so that each of many arguments is read once.
  bool firstLoses = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    standin::prefetchHeaderAhead(arguments, i);
    qvArray const* const argument = arguments[i];
    call.attributes |= argument->get_attributes();
    int const other = argument == arguments.front() ? first : qvGetTypeID(argument);
    firstLoses = firstLoses || (other != first && objectSystem.isInferior(first, other));
  }
  if (firstLoses) call.classID = dominantClass(objectSystem, arguments);
  return objectSystem.lookupMethod(funcidx, call, nullptr);
}

/// Class files and the functions of packages are left to the object system.
Mfh_VELKOR_fn* findPathFunction(Mdispatcher& dispatcher, standin::FuncidxTuple& tuple) {
  if (tuple.epoch != dispatcher.state().epoch) {
    tolPath const path = dispatcher.get_path();
    std::string const file = standin::findFileOnPath(path, tuple.name, dispatcher.get_cwd());
    bool const isFunction = !file.empty() && !tolIsFileClassdef(path, file.c_str());
    tuple.pathFunction =
        isFunction ? dispatcher.create_fh_VELKOR_fn(file.c_str(), nullptr) : nullptr;
    tuple.epoch = dispatcher.state().epoch;
  }
  return tuple.pathFunction;
}

Mfunction_handle* undefined(Mdispatcher& dispatcher, int funcidx) {
  auto& error = dispatcher.state().tuples[funcidx].error;
  if (!error) error = std::make_unique<Mfh_error>(&dispatcher, funcidx);
  return error.get();
}

Mfunction_handle* resolve(Mdispatcher& dispatcher, standin::Binding binding, int nrhs,
                          qvArray const* const* prhs) {
  auto const [file, funcidx] = binding;
  standin::FuncidxTuple& tuple = dispatcher.state().tuples.at(funcidx);
  Mobject_system* const objectSystem = dispatcher.get_object_system();
  Mfunction_handle* found = nullptr;
  if (!tuple.dotted) {
    if (objectSystem && nrhs > 0) {
      found = findMethod(*objectSystem, funcidx, argumentsOf(nrhs, prhs));
    }
    if (!found && file) found = file->findPrivate(funcidx);
    if (!found) found = findPathFunction(dispatcher, tuple);
    // Before the constructors, since "double" and its kin are classes too.
    if (!found && dispatcher.is_builtin_funcidx(funcidx)) {
      found = dispatcher.lookup_builtin(funcidx, nrhs, prhs);
    }
  }
  if (!found && objectSystem) found = objectSystem->lookupConstructorOrStatic(funcidx);
  return found ? found : undefined(dispatcher, funcidx);
}

}  // namespace

Mfunction_handle* Mdispatcher::lookup(Mfh_VELKOR_fn* scope, int funcidx, int nrhs,
                                      qvArray const* const* prhs, droPathContext const*) {
  return resolve(*this, {standin::fileOf(scope), resolve_imports(scope, funcidx, true)}, nrhs,
                 prhs);
}

int Mdispatcher::get_binding(Mfh_VELKOR_fn* scope, int funcidx) {
  standin::Binding const binding{standin::fileOf(scope), resolve_imports(scope, funcidx, true)};
  auto const found = state_->bindingIndices.find(binding);
  if (found != state_->bindingIndices.end()) return found->second;
  state_->bindings.push_back(binding);
  return state_->bindingIndices[binding] = static_cast<int>(state_->bindings.size());
}

Mfunction_handle* Mdispatcher::lookup_binding(int binding, int nrhs, qvArray const* const* prhs) {
  return resolve(*this, state_->bindings.at(binding - 1), nrhs, prhs);
}

Mfunction_handle* Mdispatcher::lookup_builtin(int funcidx, int nrhs, qvArray const* const* prhs) {
  standin::FuncidxTuple const& tuple = state_->tuples.at(funcidx);
  Mfunction_handle* found = nullptr;
  if (tuple.hasImplementations && objectSystem_) {
    found = objectSystem_->lookupBuiltinForArguments(funcidx, nrhs, const_cast<qvArray**>(prhs),
                                                     nullptr);
  }
  if (!found) found = tuple.builtin;
  return found ? found : undefined(*this, funcidx);
}

Mfunction_handle* Mdispatcher::lookup_builtin(int funcidx) {
  return state_->tuples.at(funcidx).builtin;
}

bool Mdispatcher::is_builtin_funcidx(int funcidx) const {
  standin::FuncidxTuple const& tuple = state_->tuples.at(funcidx);
  return tuple.builtin || tuple.hasImplementations;
}

bool Mdispatcher::isBuiltinAheadOnPath(Mfh_VELKOR_fn const*, Mfh_VELKOR_fn const*) const {
  return false;  // The built-in functions come after every folder.
}

void Mdispatcher::clear_FuncidxTuple(int funcidx) { state_->tuples.at(funcidx).epoch = 0; }

void Mdispatcher::clear_FuncidxTuples(droInvalidationReason) { ++state_->epoch; }

void Mdispatcher::set_FuncidxTuple_volatile(char const* name) {
  clear_FuncidxTuple(get_sfuncname_to_funcidx(name));
}

void Mdispatcher::invalidate_lookups(droInvalidationReason reason, char const*) {
  clear_FuncidxTuples(reason);
}

void Mdispatcher::function_delete_notification(Mfh_VELKOR_fn* function) {
  clear_FuncidxTuple(function->get_funcidx());
}
