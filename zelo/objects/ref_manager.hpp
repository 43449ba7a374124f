#pragma once

#include <cstdint>

#include <zelo/core/export.hpp>

namespace zelo {

class CycleInfo;

/// Decides when an object may go.
///
/// An object lives through external references (host arrays, native code), through internal ones
/// (other objects) and, without any count, through an ancestor in an object tree. When its last
/// external reference goes, it is kept if something outside still reaches it and handed to
/// onUnreferenced() if not. Other libraries may derive from this class to put objects of their
/// own under the same rules.
///
/// A release never raises: it usually runs inside a destructor. When the cycle test runs out of
/// memory the object is kept. The object may be gone when a release returns.
class ZELO_API RefManager {
 public:
  RefManager() = default;
  /// A copy stands for the source in a new place: it takes the counts, what they let the release
  /// tests skip, and the switch of detection. The marks of a running cycle test are not taken,
  /// since that test clears them only on the objects that it has reached.
  RefManager(RefManager const& other) noexcept { *this = other; }
  RefManager& operator=(RefManager const& other) noexcept;
  virtual ~RefManager() = default;

  /// Whether an ancestor has an external reference, or has cycle detection switched off.
  virtual bool isAncestorExternallyReferenced() = 0;
  virtual bool hasParent() = 0;
  /// Null without a parent.
  virtual RefManager* getParentRefManager() = 0;
  /// Nothing reaches the object any more: destroy it, and free it unless references remain.
  virtual void onUnreferenced() = 0;
  /// A first cursor over the object's references; give it back with CycleInfo::popParent.
  virtual CycleInfo* newCycleInfo() = 0;
  /// Only handles are collected when a cycle is all that holds them.
  virtual bool isHandle() const { return true; }

  void getRef() noexcept {
    takeRef([this] { return hasParent(); });
  }
  void releaseRef() noexcept {
    dropRef([this] { return hasParent(); });
  }

  void getInternalRef() noexcept { changeCounts(+1, 0); }

  void releaseInternalRef() noexcept;
  /// Turns an internal reference into an external one. Never hands the object over.
  void intToExt() noexcept;
  /// Turns an external reference into an internal one. May hand the object over.
  void extToInt() noexcept;

  bool isExternallyReferenced() const {
    return (!marked_ && counts_.externalRefCount() > 0) || cycleDetectionOff_;
  }
  bool isReferenced() const { return counts_.internalRefCount() + counts_.externalRefCount() > 0; }
  /// Whether host arrays or native holders refer to it, rather than other objects alone.
  bool hasExternalReferences() const { return counts_.externalRefCount() > 0; }
  bool isOnlyOneExternalReference() const {
    return counts_.externalRefCount() == 1 && counts_.internalRefCount() == 0;
  }
  bool isLastReference() const {
    return counts_.internalRefCount() + counts_.externalRefCount() == 1;
  }
  /// References of either kind, in all.
  std::int32_t referenceCount() const {
    return counts_.internalRefCount() + counts_.externalRefCount();
  }

  /// While detection is off, an internal reference or a parent is enough to keep the object. The
  /// one place that switches it. Switched on again, it lets the next release run the whole test.
  void setCycleDetection(bool on) noexcept;

  /// Whether, going up from this object, one whose two counts differ comes before `other`.
  bool isAcyclic(RefManager* other);

  static void inhibitCycleClear() { sInhibitCycleClear = true; }
  static void enableCycleClear() { sInhibitCycleClear = false; }

  /// While set, releaseInternalRef leaves the guard count alone.
  static bool sInhibitCycleClear;

 protected:
  /// isAncestorExternallyReferenced() for an object that getParentRefManager() describes.
  bool findExternallyReferencedAncestor();

  /// To be called when the object gets or loses a parent.
  void onLinked() noexcept;
  void onUnlinked() noexcept;

  /// To be called when the object's destruction starts.
  void onDestructionStarted() noexcept;

  /// To be called before anything changes that a cycle test may have remembered of the object:
  /// what it refers to, its links, its life. The counts cannot change without it (changeCounts),
  /// and the links here call it themselves.
  void noteChange() noexcept {
    if (remembered()) forgetRememberedGroups();
  }

  /// getRef() and releaseRef() with hasParent() answered by `hasParent`, for a class that can
  /// answer it without a virtual call. It is asked at the same moments as hasParent() would be.
  template <class HasParent>
  void takeRef(HasParent hasParent) noexcept {
    pin();
    if (guardCount_ < kMaxGuardCount &&
        (counts_.externalRefCount() > 1 || counts_.internalRefCount() > 0 || hasParent())) {
      ++guardCount_;
    }
  }
  template <class HasParent>
  void dropRef(HasParent hasParent) noexcept {
    // A release test that waits runs before the counts change, as for an internal reference.
    if (waitingTest_) [[unlikely]]
      endWaitingTest();
    unpin();
    bool const guarded = guardCount_ > 0;
    if (guarded) --guardCount_;
    if (counts_.externalRefCount() == 0) releaseTest(guarded, hasParent);
  }

  /// An external reference whose release decides nothing, for use inside onUnreferenced().
  void pin() noexcept { changeCounts(0, +1); }
  void unpin() noexcept { changeCounts(0, -1); }

 private:
  friend class Collector;
  friend class CycleInfo;
  friend class CycleTest;
  friend class RememberedGroups;

  static constexpr unsigned kMaxGuardCount = 0xFFF;

  /// Who takes an internal reference. Another object may lie outside a group that has been found
  /// to be garbage; the collector's queue only holds a member of one until its turn comes.
  enum class Holder : bool { Object, Queue };

  /// The one road by which a reference count changes. Whatever a cycle test has remembered of the
  /// object, or a verdict counted, is withdrawn first where the change can make it wrong. Only an
  /// object that is watched for such a change pays more than the sums.
  void changeCounts(std::int32_t internal, std::int32_t external,
                    Holder holder = Holder::Object) noexcept {
    // A verdict counts the external references and doubts a new holder; memory forgets any change.
    // The callers' changes are constants, so each asks one of the two questions.
    bool const concernsVerdict = external != 0 || (internal > 0 && holder == Holder::Object);
    if (concernsVerdict ? isWatched() : remembered()) noteCounts(internal, external, holder);
    // A count that does not change is left untouched, so that nothing loads it early.
    if (internal != 0) counts_.internalRefCount_ += internal;
    if (external != 0) counts_.externalRefCount_ += external;
  }

  /// The reference counts, which anybody here may read and changeCounts alone writes: no road can
  /// change one and leave a remembered group standing.
  class Counts {
   public:
    std::int32_t internalRefCount() const { return internalRefCount_; }
    std::int32_t externalRefCount() const { return externalRefCount_; }

   private:
    friend void RefManager::changeCounts(std::int32_t, std::int32_t, Holder) noexcept;

    std::int32_t internalRefCount_ = 0;
    std::int32_t externalRefCount_ = 0;
  };

  void runReleaseTest(bool guarded) noexcept;
  void letGoOfInternalRef() noexcept;
  [[gnu::noinline]] void releaseInternalRefAfterWait() noexcept;
  [[gnu::cold, gnu::noinline]] static void endWaitingTest() noexcept;
  /// Its first step is inline, so that the release of a held object calls nothing.
  template <class HasParent>
  void releaseTest(bool guarded, HasParent hasParent) noexcept {
    bool const held = counts_.internalRefCount() > 0 || hasParent();
    if (held && (guarded || cycleCount_ != 0 || cycleDetectionOff_)) return;
    examine(held);
  }
  void examine(bool held) noexcept;
  bool isGarbage();
  bool okToDelete();
  bool areAllRefsInACycle();

  /// Makes sure that the last release runs the whole test.
  void forgetEarlierTests() noexcept {
    guardCount_ = 0;
    cycleCount_ = 0;
  }

  enum Watch : std::uint8_t {
    kCondemned = 1,   ///< Member of a large group that was found to be garbage.
    kRemembered = 2,  ///< Member of a group that a cycle test found held.
  };
  /// Whether a change of references must be told to the collector or to the remembered groups.
  bool isWatched() const { return watch_ != 0; }
  bool condemned() const { return (watch_ & kCondemned) != 0; }
  bool remembered() const { return (watch_ & kRemembered) != 0; }
  void setWatch(Watch why, bool on) {
    if (on) {
      watch_ |= why;
    } else {
      watch_ &= static_cast<std::uint8_t>(~why);
    }
  }
  void noteCounts(std::int32_t internal, std::int32_t external, Holder holder) noexcept;
  /// Something may keep the object now that the last verdict on its group did not count: a new
  /// holder, which may lie outside the group, a parent, or detection switched off.
  void noteNewHold() noexcept {
    noteChange();
    if (condemned()) doubtVerdict();
  }
  static void forgetRememberedGroups() noexcept;
  void noteCondemnedRefs(int change) noexcept;
  void doubtVerdict() noexcept;

  /// The object whose release test waits for the next release, if any (Collector::ValuesLetGo).
  /// Every release runs it first, so that it sees what it would have seen at once.
  static inline RefManager* waitingTest_ = nullptr;

  Counts counts_;
  /// The internal references that the last cycle test found to come from outside its group. No
  /// test is needed before as many have been released.
  std::int32_t cycleCount_ = 0;
  /// While marked, the object's place in the running test; while condemned, the verdict's number.
  std::uint32_t tag_ = 0;
  /// The external references taken while something else held the object: they need no test.
  /// A whole word of its own, so that counting needs no masks; it stops at kMaxGuardCount.
  std::uint16_t guardCount_ = 0;
  bool cycleDetectionOff_ : 1 = false;
  bool marked_ : 1 = false;   ///< Reached by the running cycle test.
  bool visited_ : 1 = false;  ///< Found by that test to be reachable from outside.
  /// Watch bits: why a change of the object's references must be told on. A byte of its own, so
  /// that testing them all is one instruction.
  std::uint8_t watch_ = 0;
};

}  // namespace zelo
