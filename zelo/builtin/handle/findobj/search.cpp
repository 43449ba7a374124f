/*
 * Collects the objects that match a parsed query into a new column. The walk goes through one
 * array element at a time, breadth first, and the matches then go to createObjectColumn, which
 * settles their class. An empty input returns before the query is parsed, so errors in the query
 * are not raised for it.
 */
#include <deque>
#include <vector>

#include <zelo/builtin/handle/findobj/query_parser.hpp>
#include <zelo/builtin/handle/findobj/search.hpp>
#include <zelo/builtin/handle/heterogeneous/common_superclass.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/object_end.hpp>
#include <zelo/host/sendra.hpp>

namespace zelo {
namespace {

struct FindQueueEntry {
  ZELInterfacePtr object;
  /// The generations between the element of the array and this object.
  double level;
};

bool isTreeSearch(qvArray const* objects) {
  return qvIsA(objects, heterogeneousHandleClassID().c_str()) || svIsFeatureEnabled("TreeConnect");
}

// Nothing is deduplicated: an object that is both an element and a descendant of another element
// is found twice.
std::vector<ZELInterfacePtr> findMatches(qvArray const* objects, FindExpression& expression,
                                         double maxDepth) {
  std::vector<ZELInterfacePtr> found;
  std::deque<FindQueueEntry> queue;
  auto const elements = objectElements(objects);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    prefetchObjectAhead(elements, i);
    for (queue.push_back({elements[i], 0}); !queue.empty(); queue.pop_front()) {
      // These names refer into the queue. That holds because push_back on a deque keeps references
      // to its elements valid, and the pop in the loop header runs only after the body, also on
      // continue.
      auto const& [object, level] = queue.front();
      if (!object || hasLeftItsClass(*object)) continue;
      if (expression.accept(object)) found.push_back(object);
      // Asked this way round, a depth that is a fraction is rounded down, and NaN is 0.
      if (level + 1 <= maxDepth) {
        for (auto child = object->getFirstChild(); child; child = child->getNextSibling()) {
          queue.push_back({child, level + 1});
        }
      }
    }
  }
  return found;
}

}  // namespace

qvArray* findobjSearch(qvArray const* objects, std::span<qvArray const* const> query,
                       ZELClient const* caller) {
  ZELNameID const className = qvGetClassName(objects);
  if (qvIsEmpty(objects)) return omCreateZELOEmpty(className);

  auto const [expression, depth] = parseFindQuery(query, caller);
  std::vector<ZELInterfacePtr> found;
  // With depth 0 the test 0 + 1 <= 0 fails at once, so only the elements themselves are matched.
  if (expression) found = findMatches(objects, *expression, isTreeSearch(objects) ? depth : 0);
  if (found.empty()) return omCreateZELOEmpty(className);
  return createObjectColumn(std::move(found), className);
}

}  // namespace zelo
