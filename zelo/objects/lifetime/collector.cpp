// Destroying an object releases what it holds, which destroys more objects. Two things keep that
// cheap when the structure is long.
//
// The nesting is bounded: past the bound an object waits, and the outermost release hands what
// waits over before it returns, in the order in which releases that nest would have ended it.
//
// And a group is walked once. Each node of a doubly linked list is still held by the next when its
// predecessor goes, so each would walk the rest of the list again. The test that finds a group of
// two or more garbage condemns its members, and they wait too. When one's turn comes no
// destruction is under way, so it is garbage still, unless a delete method or a listener has taken
// a new reference to some member meanwhile. That is watched for, and ends the verdict. A group of
// any size goes so: a fresh walk from a member while another member's end is under way would take
// what that half-ended member still holds for a hold from outside, and keep the group for a while,
// so that what delete methods see would depend on whether the group was large enough to condemn.
//
// And a graph is not walked again at each object. Where each node holds the next twice, the end of
// one lets go of the first reference while it still holds the second: a test then would walk all
// below, find it held, and the next node's end would walk the rest again. So while a dying object
// lets go of its values, the test of one that it leaves held waits for the next release, and is
// dropped if that is the same object's: what it would have found is plain then. Every release
// runs it before it changes a count, so a test that does run finds the counts as they were when
// it was due, and what goes, and when, stays as it was.

#include <algorithm>
#include <new>
#include <utility>

#include <zelo/objects/lifetime/collector.hpp>

namespace zelo {

// Inline, so that the common release pays no call for the wait that it does not need.
[[gnu::always_inline]] inline void Collector::settle(RefManager& object, bool held) noexcept {
  // A condemned member waits even when nothing else holds it: were it to go nested, whether the
  // members before it had ended when its turn came would depend on the bound on nesting.
  bool const mustWait = nesting_ >= kMaxNesting || isUnderVerdict(object);
  if (mustWait && postpone(object)) return;

  ++nesting_;
  handOverIfGarbage(object, !held);
  if (nesting_ == 1) {
    if (!postponed_.empty()) drain();
    verdictStands_ = false;
    if (countingQueueHolds_) stopCountingQueueHolds();
  }
  --nesting_;
}

void Collector::examine(RefManager& object, bool held) noexcept {
  if (walking_) {
    // A property info has dropped a temporary, which leaves a held object as it was before.
    if (!held) postpone(object);
    return;
  }
  if (testWaits()) endWait(&object);
  if (held && valuesDepth_ == nesting_) {
    RefManager::waitingTest_ = &object;
    return;
  }
  settle(object, held);
}

void Collector::endWaitOf(RefManager* released) noexcept { instance().endWait(released); }

void Collector::endWait(RefManager* released) noexcept {
  RefManager* const object = std::exchange(RefManager::waitingTest_, nullptr);
  if (object && object != released) settle(*object, true);
}

int Collector::callDepthOfEnd() noexcept {
  Mdispatcher const* const dispatcher = Mdispatcher::pDMain;
  return std::max(dispatcher ? dispatcher->get_call_depth() : 0, carriedCallDepth_);
}

// The host counts the depth of a call from its caller's frame. A copy of the innermost frame, or
// of the command line's where there is none, that is only deeper leaves every question about the
// calling scope with the answer it had.
Collector::CallsNestedWhereCaused::CallsNestedWhereCaused() noexcept {
  Mdispatcher* const dispatcher = Mdispatcher::pDMain;
  if (!dispatcher || carriedCallDepth_ <= dispatcher->get_call_depth()) return;
  outer_ = dispatcher->get_frame();
  deeper_ = outer_ ? *outer_ : droCallFrame{dispatcher->get_top_level_function(), nullptr, 0};
  deeper_.depth = carriedCallDepth_;
  dispatcher->set_frame(&deeper_);
}

Collector::CallsNestedWhereCaused::~CallsNestedWhereCaused() {
  if (deeper_.function) Mdispatcher::pDMain->set_frame(outer_);
}

bool Collector::postpone(RefManager& object) noexcept {
  try {
    postponed_.push_back({&object, CallbackNesting::capture(), callDepthOfEnd()});
  } catch (std::bad_alloc const&) {
    return false;
  }
  object.changeCounts(+1, 0, RefManager::Holder::Queue);
  if (countingQueueHolds_ && object.condemned()) countQueueHold(object, +1);
  return true;
}

void Collector::countQueueHold(RefManager const& object, std::int32_t change) noexcept {
  try {
    auto const entry = queueHolds_.try_emplace(&object, 0).first;
    entry->second += change;
    if (entry->second <= 0) queueHolds_.erase(entry);
  } catch (...) {
    // Without the count a fresh walk takes the hold for one from outside: the object is kept
    // until its turn comes again, as it was before the counting began.
  }
}

void Collector::stopCountingQueueHolds() noexcept {
  countingQueueHolds_ = false;
  queueHolds_.clear();
}

// Objects go in the order in which releases that nest would end them: what an end let go of goes
// before anything that waited already, first what it let go of first, and each with all that its
// own end lets go of. That order is what delete methods and listeners see, and what they do (such
// as switching detection off on a member) decides what else goes; with a queue the answer would
// depend on whether the group was large enough to wait. So the queue is a stack, and the run that
// a hand-over pushed is turned round before the next object is taken from the top.
void Collector::drain() noexcept {
  std::size_t ordered = 0;  // Below this, the stack is in its order already.
  while (!postponed_.empty()) {
    std::reverse(postponed_.begin() + static_cast<std::ptrdiff_t>(ordered), postponed_.end());
    Postponed next = std::move(postponed_.back());
    postponed_.pop_back();
    ordered = postponed_.size();
    RefManager& object = *next.object;
    if (countingQueueHolds_) countQueueHold(object, -1);
    object.changeCounts(-1, 0);
    object.forgetEarlierTests();
    RefManager::Counts const& counts = object.counts_;
    if (counts.externalRefCount() != 0) continue;
    if (object.cycleDetectionOff_ && (counts.internalRefCount() > 0 || object.hasParent())) {
      continue;
    }
    CallbackNesting::Restored const nested(next.nesting);
    int const outerCallDepth = std::exchange(carriedCallDepth_, next.callDepth);
    handOverIfGarbage(object, isUnderVerdict(object) && condemnedRefs_ == 0);
    carriedCallDepth_ = outerCallDepth;
  }
}

void Collector::handOverIfGarbage(RefManager& object, bool knownGarbage) noexcept {
  try {
    if (knownGarbage || object.isGarbage()) object.onUnreferenced();
  } catch (...) {
    // A release has nobody to report to. The object stays, and is tested at its next release.
  }
}

void Collector::openVerdict() noexcept {
  // A group found while the members of another wait joins their verdict. Replacing it would send
  // them to fresh walks, which take the collector's hold on each waiting member for one from
  // outside, and so end them in another order.
  if (verdictStands_) return;
  ++verdict_;
  verdictStands_ = true;
  condemnedRefs_ = 0;
}

void Collector::condemn(RefManager& object) const noexcept {
  object.setWatch(RefManager::kCondemned, true);
  object.tag_ = verdict_;
}

void Collector::noteCondemnedRefs(RefManager& object, int change) noexcept {
  if (isUnderVerdict(object)) {
    condemnedRefs_ += change;
  } else {
    object.setWatch(RefManager::kCondemned, false);
  }
}

// A doubt ends the verdict: each member that waits is walked again when its turn comes. But the
// queue's holds on the members that wait are no holds from outside, and a walk that took them for
// such would keep what is garbage for a while, and end the rest of the group in another order,
// though the new hold rescues nothing. So from the first doubt on they are counted, and the walks
// leave them out.
void Collector::doubtVerdict(RefManager& object) noexcept {
  if (isUnderVerdict(object)) {
    verdictStands_ = false;
    if (!countingQueueHolds_) {
      countingQueueHolds_ = true;
      for (Postponed const& waiting : postponed_) {
        if (waiting.object->condemned()) countQueueHold(*waiting.object, +1);
      }
    }
  }
  object.setWatch(RefManager::kCondemned, false);
}

}  // namespace zelo
