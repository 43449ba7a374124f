#pragma once

// A registration ties a listener to one event of one source, as one target object sends it. It
// holds none of the three alive, and ends with whichever goes first; so it sits in a list of each.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include <boost/core/noncopyable.hpp>
#include <boost/intrusive/list.hpp>

#include <zelo/objects/object.hpp>

namespace zelo {

class ZELListenerI;

/// Owned by the lists that it is in: deleting it takes it out of them all.
class ListenerRegistration : public HostAllocated, boost::noncopyable {
 public:
  using Hook = boost::intrusive::list_member_hook<
      boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

  /// Tells the event's info of the new listener, and passes on what that raises.
  ListenerRegistration(ZELListenerI& listener, ZELInterface* source, ZELNameID event);
  /// Tells the event's info again.
  ~ListenerRegistration();

  /// Enters the registration with its target and its source.
  void linkRegistration(ZELInterfaceI& target);

  ZELListenerI& listener() const { return listener_; }
  bool matches(ZELInterface const* target, ZELInterface const* source,
               ZELNameID const& event) const;

  /// For an object that is being freed.
  static void endAllWithSource(ZELInterface const* source) noexcept;

  Hook inListener;
  Hook inChain;
  Hook inSource;

 private:
  void unlinkRegistration() noexcept;

  ZELListenerI& listener_;
  ListenerTable* table_ = nullptr;
  ZELInterface* source_;
  ZELNameID event_;
};

template <ListenerRegistration::Hook ListenerRegistration::*hook>
using RegistrationList = boost::intrusive::list<
    ListenerRegistration,
    boost::intrusive::member_hook<ListenerRegistration, ListenerRegistration::Hook, hook>,
    boost::intrusive::constant_time_size<false>>;

/// The registrations for one event of one source, newest first.
using ListenerChain = RegistrationList<&ListenerRegistration::inChain>;

struct SourceEventKey {
  SourceEventKey(ZELInterface const* source, ZELNameID const& event)
      : source(source), event(event.value()) {}

  friend bool operator==(SourceEventKey const&, SourceEventKey const&) = default;

  struct Hash {
    std::size_t operator()(SourceEventKey const& key) const noexcept {
      return reinterpret_cast<std::size_t>(key.source) + static_cast<std::size_t>(key.event);
    }
  };

  ZELInterface const* source;
  std::int64_t event;  ///< The registrations under the key hold the name.
};

/// The registrations that one target keeps. While it has a target, it deletes itself when it loses
/// the last of them.
class ListenerTable : public HostAllocated, boost::noncopyable {
 public:
  /// Ends all its registrations. The table must be without a target.
  ~ListenerTable();

  /// The table of `target`, made if need be.
  static ListenerTable& of(ZELInterfaceI& target);
  /// Takes the table off `target` and hands it to the caller; null when there is none.
  static ListenerTable* detachFrom(ZELInterfaceI& target) noexcept;
  /// Gives the table to `target`, which must have none.
  void attachTo(ZELInterfaceI& target) noexcept;

  ZELInterfaceI const* target() const { return target_; }

  /// Null when nobody listens.
  ListenerChain const* find(SourceEventKey key) const {
    auto const entry = chains_.find(key);
    return entry == chains_.end() ? nullptr : &entry->second;
  }

  void add(SourceEventKey key, ListenerRegistration& registration);
  /// To be called when a registration has left the chain of `key`.
  void prune(SourceEventKey key) noexcept;

 private:
  void deleteIfUnused() noexcept;

  ZELInterfaceI* target_ = nullptr;
  std::unordered_map<SourceEventKey, ListenerChain, SourceEventKey::Hash> chains_;
};

}  // namespace zelo
