#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include <boost/core/noncopyable.hpp>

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

 private:
  Collector() = default;

  bool isUnderVerdict(RefManager const& object) const {
    return object.condemned() && verdictStands_ && object.tag_ == verdict_;
  }

  bool postpone(RefManager& object) noexcept;
  void drain() noexcept;
  static void handOverIfGarbage(RefManager& object, bool knownGarbage) noexcept;

  /// A stack, taken from the back. Each holds an internal reference, which a cycle test sees as
  /// one from outside.
  std::deque<RefManager*> postponed_;
  std::size_t nesting_ = 0;
  bool walking_ = false;

  std::uint32_t verdict_ = 0;
  bool verdictStands_ = false;
  std::ptrdiff_t condemnedRefs_ = 0;  ///< External references to members of the group.
};

}  // namespace zelo
