/*
 * Records which listeners hear which events on an object. A registration is linked into its
 * listener's list, into a chain of the target's table under source and event, and, if it has a
 * source, into an index by source. Deleting it is how it ends: the destructor takes it out of all
 * these lists, and an attached table that has lost its last chain deletes itself.
 */
#include <utility>

#include <zelo/core/class.hpp>
#include <zelo/core/event_info.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/objects/events/listener_table.hpp>
#include <zelo/objects/listener_list.hpp>

namespace zelo {
namespace {

using SourceIndex =
    std::unordered_map<ZELInterface const*, RegistrationList<&ListenerRegistration::inSource>>;

/// Kept apart from the objects, few of which are ever a source.
SourceIndex& registrationsBySource() {
  // Never freed, so registrations that end during static destruction still find the index.
  static auto& index = *new SourceIndex;
  return index;
}

template <class Map, class Key>
void eraseIfEmpty(Map& lists, Key const& key) noexcept {
  auto const entry = lists.find(key);
  if (entry != lists.end() && entry->second.empty()) lists.erase(entry);
}

/// Null when the source is null or deleted, or its class has no such event.
ZELEventInfo* findEventInfo(ZELInterface const* source, ZELNameID const& event) {
  ZELClass* const cls = source ? source->getClass() : nullptr;
  return cls ? zeliToEvent(cls->getEvent(event)) : nullptr;
}

}  // namespace

ListenerRegistration::ListenerRegistration(ZELListenerI& listener, ZELInterface* source,
                                           ZELNameID event)
    : listener_(listener), source_(source), event_(std::move(event)) {
  // If this raises, nothing needs undoing: the registration is in no list yet.
  if (ZELEventInfo* const info = findEventInfo(source_, event_)) info->notifyAdd(source_);
}

ListenerRegistration::~ListenerRegistration() {
  // Unlinked before the info hears of it, so that whatever the info does cannot meet this
  // registration again.
  unlinkRegistration();
  try {
    if (ZELEventInfo* const info = findEventInfo(source_, event_)) info->notifyRemove(source_);
  } catch (...) {
    // The registration is gone whatever the info makes of it.
  }
}

void ListenerRegistration::linkRegistration(ZELInterfaceI& target) {
  if (source_) {
    registrationsBySource()[source_].push_back(*this);
    asObject(source_)->instanceFlags_.namedAsSource = true;
  }
  // Set before add, so that if add raises, the destructor can prune a table that was made just for
  // this.
  table_ = &ListenerTable::of(target);
  table_->add({source_, event_}, *this);
}

void ListenerRegistration::unlinkRegistration() noexcept {
  inListener.unlink();
  inChain.unlink();
  // The chain must be left first, since only empty chains are pruned. This may delete the table,
  // so table_ is not used afterwards.
  if (table_) table_->prune({source_, event_});
  if (inSource.is_linked()) {
    inSource.unlink();
    eraseIfEmpty(registrationsBySource(), source_);
  }
}

bool ListenerRegistration::matches(ZELInterface const* target, ZELInterface const* source,
                                   ZELNameID const& event) const {
  return table_->target() == target && source_ == source && event_ == event;
}

void ListenerRegistration::endAllWithSource(ZELInterface const* source) noexcept {
  SourceIndex& index = registrationsBySource();
  // Looked up anew each time, because a deletion may erase the entry or end further registrations.
  for (auto entry = index.find(source); entry != index.end(); entry = index.find(source)) {
    delete &entry->second.front();
  }
}

// The table must be detached by now: with a target still set, pruning the last chain would delete
// it a second time.
ListenerTable::~ListenerTable() {
  // One at a time: an event info that hears of one removal may bring about others.
  while (!chains_.empty()) delete &chains_.begin()->second.front();
}

ListenerTable& ListenerTable::of(ZELInterfaceI& target) {
  if (!target.listeners_) {
    target.listeners_ = new ListenerTable;
    target.listeners_->target_ = &target;
  }
  return *target.listeners_;
}

ListenerTable* ListenerTable::detachFrom(ZELInterfaceI& target) noexcept {
  // Without a target, the table survives even if its last registration ends before it is attached
  // again.
  if (target.listeners_) target.listeners_->target_ = nullptr;
  return std::exchange(target.listeners_, nullptr);
}

void ListenerTable::attachTo(ZELInterfaceI& target) noexcept {
  target_ = &target;
  target.listeners_ = this;
  // Its registrations may all have ended while it was detached.
  deleteIfUnused();
}

void ListenerTable::add(SourceEventKey key, ListenerRegistration& registration) {
  // The newest comes first, so of listeners added as a, then b, a firing runs b before a.
  chains_[key].push_front(registration);
}

void ListenerTable::prune(SourceEventKey key) noexcept {
  eraseIfEmpty(chains_, key);
  deleteIfUnused();
}

void ListenerTable::deleteIfUnused() noexcept {
  if (target_ && chains_.empty()) delete detachFrom(*target_);
}

void ZELInterfaceI::dropListenerRegistrations() noexcept {
  while (hasListeners()) delete ListenerTable::detachFrom(*this);
}

void* omStealListenerList(ZELInterfacePtr const& object) {
  return ListenerTable::detachFrom(*asObject(object));
}

void omSetListenerList(ZELInterfacePtr const& object, void* list) {
  asObject(object)->dropListenerRegistrations();
  if (list) static_cast<ListenerTable*>(list)->attachTo(*asObject(object));
}

}  // namespace zelo
