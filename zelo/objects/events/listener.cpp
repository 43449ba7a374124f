#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/smart_ptr/intrusive_ptr.hpp>

#include <zelo/core/context_guard.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/plain_event_data.hpp>
#include <zelo/objects/events/listener.hpp>

namespace zelo {
namespace {

using NestingLevel = boost::intrusive_ptr<ZELListenerI>;

}  // namespace

ZELListener* ZELListener::createListener(ZELListenerOp* op) { return new ZELListenerI(op); }

ZELListenerI::~ZELListenerI() {
  closing_ = true;
  if (depth_ > 0) leaveNested();
  while (!registrations_.empty()) delete &registrations_.front();
  // The operation's destructor may still call this listener.
  op_.reset();
}

void ZELListenerI::destroy() {
  if (closing_) return;
  deletePending_ = true;
  deleteIfDone();
}

CallbackNesting CallbackNesting::take() {
  auto levels = std::make_unique<std::vector<Level>>();
  for (ZELListenerI* listener = ZELListenerI::sNested; listener; listener = listener->nextNested_) {
    levels->push_back({listener, listener->depth_});
  }
  // Counted only once nothing can raise any more.
  for (Level const& level : *levels) ++level.listener->keptFor_;
  CallbackNesting nesting;
  nesting.levels_ = std::move(levels);
  return nesting;
}

void CallbackNesting::release() noexcept {
  std::unique_ptr<std::vector<Level>> const levels = std::move(levels_);
  if (!levels) return;
  for (Level const& level : *levels) {
    --level.listener->keptFor_;
    level.listener->deleteIfDone();
  }
}

void CallbackNesting::Restored::deepen() noexcept {
  for (Level& level : *nesting_.levels_) {
    level.added = level.depth > level.listener->depth_ ? level.depth - level.listener->depth_ : 0;
    level.listener->deepen(level.added);
  }
}

void CallbackNesting::Restored::shallow() noexcept {
  for (Level& level : *nesting_.levels_) level.listener->shallow(std::exchange(level.added, 0));
}

void ZELListenerI::addSource(ZELInterfacePtr const& container, ZELInterfacePtr const& source,
                             ZELNameID const& event) {
  if (!container) raiseInvalidHandle();
  if (closing_) return;
  auto registration = std::make_unique<ListenerRegistration>(*this, source, event);
  registration->linkRegistration(*asObject(container));
  registrations_.push_back(*registration.release());
}

void ZELListenerI::removeSource(ZELInterfacePtr const& container, ZELInterfacePtr const& source,
                                ZELNameID const& event) {
  if (registrations_.empty()) return;
  // Whoever calls once for each of its additions is left with none, even if it can no longer name
  // an object, or the registration has moved to another.
  auto const matches = [&](auto const& entry) { return entry.matches(container, source, event); };
  auto const match = container ? std::find_if(registrations_.begin(), registrations_.end(), matches)
                               : registrations_.end();
  delete &(match != registrations_.end() ? *match : registrations_.front());
}

void ZELListenerI::runCallback(ZELEventData* data) {
  // The firing that asks counts for one level, and each run for one more.
  if (depth_ - 1 > recursionLimit_ || deletePending_ || !op_) return;
  NestingLevel const running(this);
  try {
    LanguageCallGuard const contexts;
    op_->notify(data);
  } catch (std::exception const&) {
    // A listener's error concerns neither the sender nor the other listeners.
  }
}

void fireListenerChain(ListenerChain const& chain, ZELEventData* data) {
  if (chain.empty()) return;
  // Most chains hold one listener, which needs no list of its own.
  if (std::next(chain.begin()) == chain.end()) {
    NestingLevel const only(&chain.front().listener());
    return only->runCallback(data);
  }
  boost::container::small_vector<NestingLevel, 8> listeners;
  for (ListenerRegistration const& entry : chain) listeners.emplace_back(&entry.listener());
  // A listener can make the news stale, as by deleting the object that it tells of.
  auto const* const record = dynamic_cast<ZELEventDataI const*>(data);
  for (NestingLevel const& listener : listeners) {
    if (record && !record->isStillNews()) return;
    listener->runCallback(data);
  }
}

}  // namespace zelo
