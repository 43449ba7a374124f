#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/core/noncopyable.hpp>

#include <zelo/objects/ref_manager.hpp>

namespace zelo {

class ZELInterfaceI;

/// What cycle tests have proved about groups that live, for the next tests to use instead of
/// walking the same group again.
class RememberedGroups : boost::noncopyable {
 public:
  /// A group with more references out of it is not remembered.
  static constexpr std::size_t kMaxExits = 8;
  /// Groups whose entry no walk reaches again pile up, so this many are forgotten together.
  static constexpr std::size_t kMaxGroups = 1024;
  using Exits = boost::container::small_vector<ZELInterfaceI*, kMaxExits>;

  /// All that a walk needs of a group that it enters at its entry.
  struct Group {
    std::int32_t foundCount;  ///< The internal references to the entry from inside the group.
    Exits exits;              ///< The objects outside to which it refers, once per reference.
    /// A member is held from outside, by objects that the walk did not enter, and leads to all.
    bool holdsItself;
  };

  static RememberedGroups& instance() {
    static auto& groups = *new RememberedGroups;
    return groups;
  }

  /// The group that `entry` leads into, or null.
  Group const* find(RefManager const& entry) const;

  /// A cycle test notes what it finds between these two calls.
  void openDraft() noexcept;
  void closeDraft() noexcept { drafting_ = false; }
  /// The object lies outside the group, and a member refers to it (through a tree link, if
  /// `asChild`).
  void noteExit(ZELInterfaceI& target, bool asChild) noexcept;
  /// The walk has opened a member whose every change is seen. A group is remembered only if each
  /// member has been vouched for.
  void vouch() noexcept { vouched_ += drafting_ ? 1 : 0; }

  /// Remembers the group of the drafting test, whose `nodes` have `object`s, and which a walk
  /// enters through `entry` only: unless the draft has been spoiled or a node not vouched for, or
  /// something has been forgotten since it was opened.
  template <class Nodes>
  void remember(RefManager& entry, std::int32_t foundCount, bool holdsItself,
                Nodes const& nodes) noexcept;

  /// Forgets every group. Nothing else ever ends one.
  void forget() noexcept;
  /// False after forget(), until a group is remembered.
  static bool remembersAny() { return remembersAny_; }

 private:
  RememberedGroups() = default;

  std::unordered_map<RefManager const*, Group> groups_;
  /// Every object that is remembered(), in whichever group.
  std::vector<RefManager*> members_;
  static inline bool remembersAny_ = false;

  std::uint64_t forgetCount_ = 0;
  std::uint64_t forgetCountAtDraft_ = 0;
  bool drafting_ = false;
  bool spoiled_ = false;
  std::size_t vouched_ = 0;
  Exits draftExits_;
};

template <class Nodes>
void RememberedGroups::remember(RefManager& entry, std::int32_t foundCount, bool holdsItself,
                                Nodes const& nodes) noexcept {
  if (!drafting_ || spoiled_ || vouched_ != nodes.size() || forgetCount_ != forgetCountAtDraft_) {
    return;
  }
  if (groups_.size() == kMaxGroups) return forget();
  try {
    for (auto const& node : nodes) {
      RefManager* const member = node.object;
      // A member that is remembered already was the entry of a group that this one takes in.
      if (member->remembered()) {
        groups_.erase(member);
        continue;
      }
      members_.push_back(member);
      member->setWatch(RefManager::kRemembered, true);
    }
    groups_.insert_or_assign(&entry, Group{foundCount, draftExits_, holdsItself});
    remembersAny_ = true;
  } catch (...) {
    forget();
  }
}

/// A cursor that stands for the group that `entry` leads into: it goes straight to the group's
/// exits. Give it back with popParent.
CycleInfo* newGroupCursor(RefManager& entry, CycleInfo* parent,
                          RememberedGroups::Exits const& exits);

}  // namespace zelo
