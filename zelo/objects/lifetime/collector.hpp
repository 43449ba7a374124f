#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include <boost/core/noncopyable.hpp>

#include <zelo/host/drosk/dispatcher.hpp>
#include <zelo/objects/events/listener.hpp>
#include <zelo/objects/ref_manager.hpp>

namespace zelo {

/// Runs the release tests that the counts alone cannot settle, and hands garbage over: at once as
/// a rule, and otherwise before the outermost release returns.
class Collector : boost::noncopyable {
 public:
  /// Destructions nest this deep at most.
  static constexpr std::size_t kMaxNesting = 100;

  static Collector& instance() {
    static auto& collector = *new Collector;
    return collector;
  }

  /// Hands over an object without external references, if it is garbage. `held` tells whether it
  /// has an internal reference or a parent.
  void examine(RefManager& object, bool held) noexcept;

  /// For the life of one, a dying object is letting go of its stored values. A value that leaves
  /// its object held waits with its test until the next release: the same holder often holds it
  /// twice, and then the second release decides without a walk what the first would have walked
  /// the whole graph below to find, that the holder still holds it. Every release runs the test
  /// that waits before it changes a count, so the test that does run sees the counts as they were
  /// when it was due; and no object can end under a release that is on its way.
  class ValuesLetGo : boost::noncopyable {
   public:
    ValuesLetGo() noexcept : outerDepth_(valuesDepth_) {
      if (testWaits()) [[unlikely]] {
        endWaitOf(nullptr);
      }
      valuesDepth_ = nesting_;
    }
    ~ValuesLetGo() {
      if (testWaits()) [[unlikely]] {
        endWaitOf(nullptr);
      }
      valuesDepth_ = outerDepth_;
    }

   private:
    std::size_t const outerDepth_;
  };

  /// Whether a release test waits (ValuesLetGo): then endWaitOf is to be called before any
  /// release of an object.
  static bool testWaits() noexcept { return RefManager::waitingTest_ != nullptr; }
  /// Runs the test that waits, unless `released` is its object, whose release will decide.
  [[gnu::cold]] static void endWaitOf(RefManager* released) noexcept;

  /// The depth of calls at which the end under way was caused: that of the host's innermost frame,
  /// or, for an end that waited for the outermost release, that of the frame which let go of the
  /// object, if that was deeper.
  static int callDepthOfEnd() noexcept;

  /// Runs `calls` nested at least as deep as the end under way was caused (callDepthOfEnd), so
  /// that the host's own bound on nested calls sees them there: a delete method whose end causes
  /// another end of its kind stops where its recursion would stop had no end waited. The frames
  /// that the calls see are those of the caller, with only the depth changed.
  template <class Calls>
  static void callNestedWhereCaused(Calls&& calls) {
    if (carriedCallDepth_ > 0) [[unlikely]] {
      CallsNestedWhereCaused const nested;
      calls();
    } else {
      calls();
    }
  }

  /// While a cycle test walks the graph, nothing is destroyed and no other test starts.
  void setWalking(bool walking) noexcept { walking_ = walking; }

  /// Starts a verdict, or joins the one that stands while its members wait; condemn() then names
  /// each member of the group.
  void openVerdict() noexcept;
  void condemn(RefManager& object) const noexcept;
  /// A condemned object has gained or lost external references.
  void noteCondemnedRefs(RefManager& object, int change) noexcept;
  /// A condemned object has got a new holder, which may lie outside its group.
  void doubtVerdict(RefManager& object) noexcept;

  /// The internal references that the collector holds on `object` while it waits, if a walk must
  /// not take them for holds from outside: those on what a doubted verdict had condemned, so that
  /// a fresh walk finds what the verdict found unless something has really been rescued.
  std::int32_t queueHoldsOn(RefManager const& object) const noexcept {
    if (queueHolds_.empty()) return 0;
    auto const found = queueHolds_.find(&object);
    return found == queueHolds_.end() ? 0 : found->second;
  }

 private:
  Collector() = default;

  bool isUnderVerdict(RefManager const& object) const {
    return object.condemned() && verdictStands_ && object.tag_ == verdict_;
  }

  /// For its life, calls count from the depth that the end under way carries.
  class CallsNestedWhereCaused : boost::noncopyable {
   public:
    CallsNestedWhereCaused() noexcept;
    ~CallsNestedWhereCaused();

   private:
    droCallFrame deeper_{};
    droCallFrame* outer_ = nullptr;
  };

  void settle(RefManager& object, bool held) noexcept;
  /// Runs the test that waits, unless `released` is its object, whose release will decide.
  void endWait(RefManager* released = nullptr) noexcept;
  bool postpone(RefManager& object) noexcept;
  void countQueueHold(RefManager const& object, std::int32_t change) noexcept;
  void stopCountingQueueHolds() noexcept;
  void drain() noexcept;
  static void handOverIfGarbage(RefManager& object, bool knownGarbage) noexcept;

  struct Postponed {
    RefManager* object;
    /// Where the end was caused: a listener that it reaches counts it as nested there, and a call
    /// that it makes counts from that depth of calls.
    CallbackNesting nesting;
    int callDepth = 0;
  };

  /// A stack, taken from the back. Each holds an internal reference, which a cycle test sees as
  /// one from outside.
  std::deque<Postponed> postponed_;
  static inline std::size_t nesting_ = 0;
  bool walking_ = false;

  static constexpr std::size_t kNoValues = static_cast<std::size_t>(-1);
  /// The nesting at which a dying object is letting go of its values, if one is.
  static inline std::size_t valuesDepth_ = kNoValues;
  /// The depth of calls that the end under way carries from where it was caused; 0 for none.
  static inline int carriedCallDepth_ = 0;

  std::uint32_t verdict_ = 0;
  bool verdictStands_ = false;
  std::ptrdiff_t condemnedRefs_ = 0;  ///< External references to members of the group.
  /// From the first doubt until the queue is empty: the holds of the queue on each object that
  /// waits and was condemned. Empty otherwise.
  std::unordered_map<RefManager const*, std::int32_t> queueHolds_;
  bool countingQueueHolds_ = false;
};

}  // namespace zelo
