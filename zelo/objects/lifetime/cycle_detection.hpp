#pragma once

#include <cstdint>
#include <limits>

#include <boost/container/small_vector.hpp>
#include <boost/core/noncopyable.hpp>

#include <zelo/objects/ref_manager.hpp>

namespace zelo {

/// One answer to the question whether an object is held only by objects that nothing else holds.
/// The destructor takes the marks off again, however the test ended.
class CycleTest : boost::noncopyable {
 public:
  /// Whether the walk may pass over the groups that earlier tests remembered.
  enum class Memory { Use, Ignore };

  explicit CycleTest(Memory memory);
  ~CycleTest();

  /// `root` has no external reference and no externally referenced ancestor. Raises what the
  /// cursors raise.
  bool isGarbage(RefManager& root);
  /// Whether the answer must come from a walk that ignores memory: it would be garbage, which is
  /// always walked whole, or memory may have misled the walk.
  bool needsWholeWalk() const {
    return reliedOnMemory_ && (rootIsGarbage_ || enteredRememberedGroup_);
  }

 private:
  using Index = std::uint32_t;
  static constexpr Index kNone = std::numeric_limits<Index>::max();

  template <class T>
  using List = boost::container::small_vector<T, 16>;

  struct Node {
    RefManager* object;
    std::int32_t foundCount = 0;  ///< The internal references to it from inside the group.
    Index firstEdge = kNone;
    bool groupHoldsItself = false;  ///< It leads into a remembered group that does.
    std::int32_t queueHolds = 0;    ///< The collector's, which keep nothing (Collector).
  };

  struct Edge {
    Index target;
    Index next;  ///< The same node's next edge.
  };

  void mapGroup(RefManager& root);
  /// If `object`, which the walk has just marked, leads into a remembered group, the cursor over
  /// it on top of `cursors` makes way for one over the group's exits.
  template <class Cursors>
  void passRememberedGroup(RefManager& object, Cursors& cursors);
  void rememberGroup(RefManager& root);
  bool reachesAll(Index from) const;
  static bool isHeldFromOutside(Node const& node);
  void mark(RefManager& object);
  void addEdge(Index from, Index to);
  void visitReachable();

  List<Node> nodes_;
  List<Edge> edges_;
  bool const useMemory_;
  bool reliedOnMemory_ = false;
  bool enteredRememberedGroup_ = false;
  bool mapped_ = false;
  bool rootIsGarbage_ = false;
};

}  // namespace zelo
