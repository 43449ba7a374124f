#include <algorithm>
#include <exception>

#include <zelo/host/drosk.hpp>

void Mlm_UnloadEventNotifier::addListener(Mlm_UnloadEventListener* listener) {
  listeners_.push_back(listener);
}

void Mlm_UnloadEventNotifier::removeListener(Mlm_UnloadEventListener* listener) noexcept {
  std::erase(listeners_, listener);
}

void Mlm_UnloadEventNotifier::notifyListeners() {
  for (Mlm_UnloadEventListener* listener : std::vector(listeners_)) {
    // One that is no longer listed was destroyed by an earlier one.
    if (std::erase(listeners_, listener) > 0) listener->onModuleUnloaded();
  }
}

Mlm_VELKOR_fn::Mlm_VELKOR_fn(Mdispatcher* dispatcher, char const* name)
    : dispatcher_(dispatcher), name_(name) {}

Mlm_VELKOR_fn::~Mlm_VELKOR_fn() = default;

bool Mlm_VELKOR_fn::getUserMode() const { return path_ != nullptr; }

void Mlm_VELKOR_fn::freeFunctionHandles() {}

Mlm_file* Mlm_VELKOR_fn::as_file() { return nullptr; }

void Mlm_VELKOR_fn::set_location(char const* path, char const* directory) {
  path_ = path;
  directory_ = directory;
}

void Mlm_VELKOR_fn::load() {
  if (state_ != Mlm_UNLOADED) return;
  state_ = Mlm_LOADING;
  try {
    loadContents();
  } catch (...) {
    state_ = Mlm_UNLOADED;
    throw;
  }
  state_ = Mlm_LOADED;
}

void Mlm_VELKOR_fn::unload() {
  // First, so that a listener that asks finds the module gone.
  state_ = Mlm_UNLOADED;
  unloadPending_ = false;
  freeFunctionHandles();
  notifyListeners();
}

bool Mlm_VELKOR_fn::clear() {
  if (is_in_use()) return false;
  unload();
  if (deleteWhenUnloaded_) delete this;
  return true;
}

void Mlm_VELKOR_fn::release() {
  unloadPending_ = true;
  clear();
}

void Mlm_VELKOR_fn::finishPendingUnload() noexcept {
  try {
    clear();
  } catch (std::exception const&) {
    // The module is unloaded even so, and the call that has just ended is not the one at fault.
  }
}
