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
  CycleTest();
  ~CycleTest();

  /// `root` has no external reference and no externally referenced ancestor. Raises what the
  /// cursors raise.
  bool isGarbage(RefManager& root);

 private:
  using Index = std::uint32_t;
  static constexpr Index kNone = std::numeric_limits<Index>::max();

  template <class T>
  using List = boost::container::small_vector<T, 16>;

  struct Node {
    RefManager* object;
    std::int32_t foundCount = 0;  ///< The internal references to it from inside the group.
    Index firstEdge = kNone;
  };

  struct Edge {
    Index target;
    Index next;  ///< The same node's next edge.
  };

  void mapGroup(RefManager& root);
  void mark(RefManager& object);
  void addEdge(Index from, Index to);
  void visitReachable();

  List<Node> nodes_;
  List<Edge> edges_;
  bool mapped_ = false;
  bool rootIsGarbage_ = false;
};

}  // namespace zelo
