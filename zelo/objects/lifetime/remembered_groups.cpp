// Building a list link by link makes each cycle test walk all the links before, unless it can use
// what the test before has proved. That test walked a group from its root, the entry, and found it
// held. No member has a parent or a child, and the group refers outside only to a few objects, its
// exits. Every member but the entry gets all its internal references from other members; or some
// are held from outside too, by objects that the walk did not enter, and every member can be
// reached from one of them, so that the group holds itself. A later walk can then reach a member
// only through the entry, or through those outside holders. Through the entry it learns nothing
// new inside the group: it counts the references found there, takes the group as held if it holds
// itself, and steps straight to the exits, whose state it reads as it is then. Its answer, and
// whatever it leaves in the objects that it passes, is what a whole walk would give. A walk that
// reaches a member any other way cannot trust what it took from memory, and is done again without
// it; nor is its group remembered, since groups never overlap.
//
// That holds while no member changes: no reference to one is taken or dropped, none has its
// stored values written, its links changed, its cycle detection switched or its life ended. Each
// such change passes through RefManager::noteChange, which forgets every group when the object is
// remembered. So do the changes that alter what any walk sees: an object destroyed (it may be the
// meta-object of a property), the hook for the older objects installed, a class's members
// listed anew, a property's type found anew. A group ends nowhere else.
//
// Only an answer that something lives is remembered, or taken from memory: a group that may be
// garbage is walked whole, so that what is destroyed, and in which order, does not depend on what
// was remembered.

#include <zelo/objects/lifetime/remembered_groups.hpp>

namespace zelo {

RememberedGroups::Group const* RememberedGroups::find(RefManager const& entry) const {
  auto const found = groups_.find(&entry);
  return found == groups_.end() ? nullptr : &found->second;
}

void RememberedGroups::openDraft() noexcept {
  drafting_ = true;
  spoiled_ = false;
  vouched_ = 0;
  forgetCountAtDraft_ = forgetCount_;
  draftExits_.clear();
}

void RememberedGroups::noteExit(ZELInterfaceI& target, bool asChild) noexcept {
  if (!drafting_ || spoiled_) return;
  if (asChild || draftExits_.size() == kMaxExits) {
    spoiled_ = true;
    return;
  }
  draftExits_.push_back(&target);
}

void RememberedGroups::forget() noexcept {
  ++forgetCount_;
  // Every group has its entry among the members. Clearing the table costs as much as its size was.
  if (members_.empty()) return;
  for (RefManager* const member : members_) member->setWatch(RefManager::kRemembered, false);
  members_.clear();
  groups_.clear();
  remembersAny_ = false;
}

}  // namespace zelo
