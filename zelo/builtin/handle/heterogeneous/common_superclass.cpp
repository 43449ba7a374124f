/*
 * Finds the class for an array whose elements differ in class, and labels the array with it. Each
 * class yields a table of its heterogeneous ancestors and their depths; intersecting the tables
 * leaves the shared ones, of which the nearest is chosen. setObjectArrayClass feeds the distinct
 * classes of the elements into this search and sets the heterogeneous flag to match. The search
 * for a root reads the same kind of table.
 */
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/builtin/handle/heterogeneous/common_superclass.hpp>
#include <zelo/builtin/handle/heterogeneous/heterogeneous_array.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/errors.hpp>

namespace zelo {
namespace {

using DepthTable = std::unordered_map<ZELClass*, int>;

bool isHeterogeneousClass(ZELClass* cls) {
  return cls && cls->isSubclass(heterogeneousHandleClassID());
}

/// An ancestor that can be reached in several ways has the depth of the first.
void collectHeterogeneousAncestors(ZELClass& cls, DepthTable& depths, int depth) {
  for (ZELNameID const& name : cls.getSuperclasses()) {
    ZELClass* const superclass = ZELClass::getClass(name);
    // emplace reports false for a class already in the table, which also stops the recursion
    // there. The walk is depth first, so the first depth need not be the smallest: if C lists A
    // and then B, and A derives from B, then B gets 2 by way of A and not 1.
    if (isHeterogeneousClass(superclass) && depths.emplace(superclass, depth).second) {
      collectHeterogeneousAncestors(*superclass, depths, depth + 1);
    }
  }
}

// The class itself is in its table at depth 0, so it can be its own nearest common superclass.
DepthTable depthTableOf(ZELClass* cls) {
  DepthTable depths{{cls, 0}};
  collectHeterogeneousAncestors(*cls, depths, 1);
  return depths;
}

/// The classes in both tables, each at the greater of its depths.
DepthTable intersect(DepthTable const& a, DepthTable const& b) {
  DepthTable common;
  for (auto const& [cls, depth] : a) {
    auto const other = b.find(cls);
    if (other != b.end()) common.emplace(cls, std::max(depth, other->second));
  }
  return common;
}

/// Null unless one candidate is nearer than all others.
ZELClass* selectMostSpecific(DepthTable const& candidates) {
  auto const nearest = std::min_element(candidates.begin(), candidates.end(),
                                        [](auto& a, auto& b) { return a.second < b.second; });
  // With no candidates, nearest is the end iterator, but the predicate is never called and so does
  // not dereference it. The count is then 0 and the result null, as for a tie.
  auto const ties = std::count_if(candidates.begin(), candidates.end(),
                                  [&](auto& other) { return other.second == nearest->second; });
  return ties == 1 ? nearest->first : nullptr;
}

/// The classes of the elements in order of first appearance. An object whose deletion is under way
/// still has its class, but counts only with `includeDying`.
std::vector<ZELClass*> distinctClasses(qvArray const* array, bool includeDying) {
  // The vector keeps the order of appearance, while the set only detects repeats.
  std::vector<ZELClass*> classes;
  std::unordered_set<ZELClass const*> seen;
  auto const elements = objectElements(array);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    prefetchObjectAhead(elements, i);
    ZELInterface const* const object = elements[i].get();
    if (!object || (!includeDying && object->isBeingDestroyed())) continue;
    ZELClass* const cls = object->getClass();
    if (cls && seen.insert(cls).second) classes.push_back(cls);
  }
  return classes;
}

}  // namespace

ZELClass* findHeterogeneousRoot(ZELClass* cls) {
  if (!isHeterogeneousClass(cls)) return nullptr;

  ZELClass* root = nullptr;
  // The table is unordered, but that cannot affect the result: every candidate is examined, and a
  // second one that lists HeterogeneousHandle directly raises an error.
  for (auto const& [candidate, depth] : depthTableOf(cls)) {
    for (ZELNameID const& superclass : candidate->getSuperclasses()) {
      if (superclass != heterogeneousHandleClassID()) continue;
      if (root && root != candidate) {
        raiseMessageError("VELKOR:class:MultipleInheritanceFromHeterogeneousHandle",
                          Message::ERR_ZELO_HETARRAY_MULTIPLE_INHERITANCE, cls->getName());
      }
      root = candidate;
    }
  }
  return root;
}

ZELClass& findCommonSuperclass(std::span<ZELClass* const> classes) {
  DepthTable candidates = depthTableOf(classes.front());
  // Suppose B derives from A and A from R. The tables for A and B are {A 0, R 1} and {B 0, A 1, R
  // 2}; they share {A 1, R 2}, so A is chosen. An empty intersection stays empty through later
  // rounds and raises the error below.
  for (ZELClass* const cls : classes.subspan(1)) {
    candidates = intersect(candidates, depthTableOf(cls));
  }
  ZELClass* const best = selectMostSpecific(candidates);
  if (!best) {
    raiseMessageError("VELKOR:class:AmbiguousSuperclass", Message::ERR_ZELO_HETARRAY_AMBIGUOUS);
  }
  return *best;
}

ZELClass* classOfArray(qvArray const* array) {
  bool const holdsObjects = omIsZELO(array) && !isOpaqueMetaDataArray(array);
  return holdsObjects ? omGetArrayClass(array, /*load=*/false) : nullptr;
}

void labelArray(qvArray* array, ZELClass& cls) {
  array->dispatcher_id = toClassObject(&cls)->getDispatcherID();
}

void setObjectArrayClass(qvArray* array, bool requireHeterogeneousHandles) {
  // Live elements decide whether the array is mixed. With one live class the array takes that
  // class, even beside a dying object of another; with none it keeps its old label.
  std::vector<ZELClass*> classes = distinctClasses(array, /*includeDying=*/false);
  if (classes.size() < 2) {
    qvSetHeterogeneous(array, false);
    if (!classes.empty()) labelArray(array, *classes.front());
    return;
  }

  // Once the array is mixed, dying elements count too, so that the label is a superclass of their
  // classes as well. Live objects of A and B beside a dying C give the common superclass of all
  // three.
  classes = distinctClasses(array, /*includeDying=*/true);
  // Tested before the search, because this decides which of the two errors a foreign class raises.
  if (requireHeterogeneousHandles &&
      !std::all_of(classes.begin(), classes.end(), isHeterogeneousClass)) {
    raiseInvalidHeterogeneousArray();
  }
  qvSetHeterogeneous(array, true);
  labelArray(array, findCommonSuperclass(classes));
}

// No pointer in `objects` may be null, as the search for a class dereferences them.
qvArray* createObjectColumn(std::vector<ZELInterfacePtr> objects, ZELNameID const& otherwise) {
  // This label stays if the deletion of every object has begun.
  auto const first = std::find_if(objects.begin(), objects.end(),
                                  [](ZELInterface const* object) { return object->getClass(); });
  QvArrayHolder column(omCreateZELOMatrix(
      objects.size(), 1, first == objects.end() ? otherwise : (*first)->getClass()->getName()));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // This empties `objects`, so the class name had to be read through `first` before the loop.
    omSetArrayElement(column.get(), i, std::move(objects[i]));
  }
  // May raise; the holder then frees the column.
  omSetClassOfHeterogeneousArray(column.get());
  return column.release();
}

void raiseInvalidHeterogeneousArray() {
  raiseMessageError("VELKOR:class:InvalidHeterogeneousArray",
                    Message::ERR_ZELO_HETARRAY_INVALID_ARRAY);
}

void collectElementClassNames(qvArray const* array, std::vector<std::string>& names) {
  names.clear();
  for (ZELClass const* const cls : distinctClasses(array, /*includeDying=*/false)) {
    names.emplace_back(cls->getName().c_str());
  }
}

void omSetClassOfHeterogeneousArray(qvArray* array) {
  setObjectArrayClass(array, /*requireHeterogeneousHandles=*/true);
}

bool omIsPropertyOfHeterogeneousArrayClass(qvArray const* array, char const* name) {
  ZELClass* const cls = classOfArray(array);
  if (!cls) return false;
  PropertyMatch const match = findClassMemberByName(*toClassObject(cls), name);
  // Ambiguity is an error only if no property was settled on; a match that has one counts as found
  // despite the flag.
  if (match.ambiguous && !match.property) raiseAmbiguousProperty(name, cls->getName().c_str());
  return match.property != nullptr;
}

}  // namespace zelo
