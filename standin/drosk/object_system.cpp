#include <cstring>
#include <strings.h>

#include <zelo/host/drosk.hpp>

Quorvane::DeletionNotifier::~DeletionNotifier() {
  while (!listeners_.empty()) {
    DeletionListener* const listener = listeners_.back();
    listeners_.pop_back();
    listener->notifierDeleted(this);
  }
}

void Quorvane::DeletionNotifier::addDeletionListener(DeletionListener* listener) {
  listeners_.push_back(listener);
}

void Quorvane::DeletionNotifier::removeDeletionListener(DeletionListener* listener) {
  std::erase(listeners_, listener);
}

bool droMethodDescription::operator<(droMethodDescription const& other) const {
  if (funcidx == other.funcidx) {
    return std::strcmp(name ? name : "", other.name ? other.name : "") < 0;
  }
  Mdispatcher const& dispatcher = *Mdispatcher::pDMain;
  return std::strcmp(dispatcher.get_hfuncname(funcidx), dispatcher.get_hfuncname(other.funcidx)) <
         0;
}

bool droCaseInsensitivePredicate::operator()(char const* a, char const* b) const {
  return ::strcasecmp(a, b) == 0;
}

void* Mobject_system::operator new(std::size_t size) noexcept { return varnMalloc(size); }

void Mobject_system::operator delete(void* block) noexcept { varnFree(block); }

Mobject_system::Mobject_system() = default;

Mobject_system::~Mobject_system() = default;

void Mobject_system::precedenceError() {
  qvErrMsgIdAndTxt("VELKOR:dispatcher:precedence",
                   "None of the arguments' classes takes precedence over the others.");
}

Mobject_system* droGetObjectSystem() {
  return Mdispatcher::pDMain ? Mdispatcher::pDMain->get_object_system() : nullptr;
}
