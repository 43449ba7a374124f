// Most releases must be cheap, so two counts record when the full test cannot find anything.
//
// The guard count says that the external references were taken while something else held the
// object; the cycle count says that references from outside its group are still there. Either
// claim can become false through a change elsewhere in the graph, and whoever makes such a change
// withdraws it: the release of an internal reference, the loss of a parent, detection switched on
// again, and every test that stops at an object because that object is held.
//
// What a cycle test proves of a group that lives is remembered until a member changes: see
// lifetime/remembered_groups.cpp, and noteChange here, which every change of a member calls. A
// count changes only through changeCounts, which calls it, so no caller has a rule to keep.

#include <zelo/objects/lifetime/collector.hpp>
#include <zelo/objects/lifetime/cycle_detection.hpp>
#include <zelo/objects/lifetime/remembered_groups.hpp>
#include <zelo/objects/ref_manager.hpp>

namespace zelo {

bool RefManager::sInhibitCycleClear = false;

RefManager& RefManager::operator=(RefManager const& other) noexcept {
  changeCounts(other.counts_.internalRefCount() - counts_.internalRefCount(),
               other.counts_.externalRefCount() - counts_.externalRefCount());
  if (cycleDetectionOff_ != other.cycleDetectionOff_) setCycleDetection(!other.cycleDetectionOff_);
  cycleCount_ = other.cycleCount_;
  guardCount_ = other.guardCount_;
  return *this;
}

void RefManager::releaseInternalRef() noexcept {
  // Apart, so that the common release saves no registers for a call that it does not make.
  if (waitingTest_) [[unlikely]] {
    return releaseInternalRefAfterWait();
  }
  letGoOfInternalRef();
}

void RefManager::releaseInternalRefAfterWait() noexcept {
  Collector::endWaitOf(this);
  letGoOfInternalRef();
}

void RefManager::endWaitingTest() noexcept { Collector::endWaitOf(nullptr); }

inline void RefManager::letGoOfInternalRef() noexcept {
  changeCounts(-1, 0);
  if (!sInhibitCycleClear) guardCount_ = 0;
  if (cycleCount_ > 0) --cycleCount_;
  if (counts_.externalRefCount() == 0) runReleaseTest(guardCount_ > 0);
}

void RefManager::intToExt() noexcept {
  changeCounts(-1, +1);
  if (cycleCount_ > 0) --cycleCount_;
}

void RefManager::extToInt() noexcept {
  getInternalRef();
  releaseRef();
}

bool RefManager::isAcyclic(RefManager* other) {
  for (RefManager* node = this; node && node != other; node = node->getParentRefManager()) {
    if (node->counts_.externalRefCount() != node->counts_.internalRefCount()) return true;
  }
  return false;
}

bool RefManager::findExternallyReferencedAncestor() {
  // A marked ancestor has been asked this same question by the running test.
  for (RefManager* ancestor = getParentRefManager(); ancestor && !ancestor->marked_;
       ancestor = ancestor->getParentRefManager()) {
    if (ancestor->isExternallyReferenced()) {
      // The caller stops here, so the question passes to the ancestor's own release.
      ancestor->forgetEarlierTests();
      return true;
    }
  }
  return false;
}

void RefManager::setCycleDetection(bool on) noexcept {
  if (on) {
    // What the counts claimed while the object was kept regardless may be wrong now.
    noteChange();
    forgetEarlierTests();
  } else {
    noteNewHold();
  }
  cycleDetectionOff_ = !on;
}

void RefManager::onLinked() noexcept { noteNewHold(); }

void RefManager::onUnlinked() noexcept {
  noteChange();
  forgetEarlierTests();
}

void RefManager::onDestructionStarted() noexcept {
  // Whatever is destroyed, a walk may see less: the object may be a property's meta-object.
  if (RememberedGroups::remembersAny()) forgetRememberedGroups();
  if (condemned()) noteCondemnedRefs(-counts_.externalRefCount());
  setWatch(kCondemned, false);
}

void RefManager::runReleaseTest(bool guarded) noexcept {
  releaseTest(guarded, [this] { return hasParent(); });
}

void RefManager::examine(bool held) noexcept { Collector::instance().examine(*this, held); }

bool RefManager::isGarbage() {
  if (counts_.internalRefCount() > 0) {
    return isHandle() && !isAncestorExternallyReferenced() && areAllRefsInACycle();
  }
  if (!hasParent()) return true;
  return !isAncestorExternallyReferenced() && getParentRefManager()->okToDelete();
}

// Asked of the parent of an object that has no reference and no externally referenced ancestor:
// the nearest ancestor that has references at all decides.
bool RefManager::okToDelete() {
  for (RefManager* node = this; node; node = node->getParentRefManager()) {
    node->cycleCount_ = 0;
    if (node->counts_.externalRefCount() != 0) return false;
    if (node->counts_.internalRefCount() > 0) return node->isHandle() && node->areAllRefsInACycle();
  }
  return true;
}

bool RefManager::areAllRefsInACycle() {
  {
    CycleTest test(CycleTest::Memory::Use);
    bool const garbage = test.isGarbage(*this);
    if (!test.needsWholeWalk()) return garbage;
  }
  // What is found to be garbage is always found by walking all of it, so that what goes, and the
  // order in which it goes, never depends on what was remembered.
  return CycleTest(CycleTest::Memory::Ignore).isGarbage(*this);
}

void RefManager::noteCounts(std::int32_t internal, std::int32_t external, Holder holder) noexcept {
  noteChange();
  if (external != 0 && condemned()) noteCondemnedRefs(external);
  // The queue only keeps a member until its turn comes.
  if (internal > 0 && holder == Holder::Object) noteNewHold();
}

void RefManager::forgetRememberedGroups() noexcept { RememberedGroups::instance().forget(); }

void RefManager::noteCondemnedRefs(int change) noexcept {
  Collector::instance().noteCondemnedRefs(*this, change);
}

void RefManager::doubtVerdict() noexcept { Collector::instance().doubtVerdict(*this); }

}  // namespace zelo
