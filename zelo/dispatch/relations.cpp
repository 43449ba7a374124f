// Which class derives from which, and which wins when unlike classes meet in a call.

#include <algorithm>

#include <boost/container/small_vector.hpp>

#include <zelo/core/object_array.hpp>
#include <zelo/core/text.hpp>
#include <zelo/dispatch/dominant_class.hpp>
#include <zelo/dispatch/hook.hpp>

namespace zelo {
namespace {

template <class Range>
bool contains(Range const& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// kQvObject itself is on the other side of the border: it does not count as built in.
bool isBuiltinClass(int classID) { return classID < kQvObject; }

}  // namespace

// The reference points into the record, so it must not be kept across a call that may drop the
// record or change the list.
std::vector<int> const& Mobject_system_impl::getSubclasses(int classID) {
  return record(classID) ? record(classID)->subclasses : emptyIDList_;
}

std::vector<int> const& Mobject_system_impl::getSuperclasses(int classID) {
  return record(classID) ? record(classID)->superclasses : emptyIDList_;
}

void Mobject_system_impl::addSuperclassByName(char const* className, char const* superclassName) {
  int const classID = findClassID(className);
  int const superclassID = findClassID(superclassName);
  if (classID != 0 && superclassID != 0) addSuperclassRelation(classID, superclassID);
}

void Mobject_system_impl::addSuperclassRelation(int classID, int superclassID) {
  MAbstractType* const type = record(classID);
  MAbstractType* const superclass = record(superclassID);
  if (!type || !superclass || contains(type->superclasses, superclassID)) return;
  // The walks over these lists rely on their having no loop.
  if (isSameOrAncestor(classID, superclassID)) return;
  // Room is made before either list changes. If memory runs out here or in the next line, both
  // lists are still as they were, and the last push_back cannot fail, so the two directions stay
  // in step.
  type->superclasses.reserve(type->superclasses.size() + 1);
  superclass->subclasses.push_back(classID);
  type->superclasses.push_back(superclassID);
  inheritOldStyleMethods(classID, superclassID);
}

// The identifiers must come by value: dropType passes the front element of the very list that is
// erased from here.
void Mobject_system_impl::removeSuperclass(int classID, int superclassID) {
  if (MAbstractType* const type = record(classID)) std::erase(type->superclasses, superclassID);
  if (MAbstractType* const type = record(superclassID)) std::erase(type->subclasses, classID);
}

bool Mobject_system_impl::isSameOrAncestor(int ancestor, int classID) const {
  // Each class is asked once, however many paths lead to it.
  boost::container::small_vector<int, 16> met{classID};
  // Goes by index because `met` grows, and may move, during the walk.
  for (std::size_t i = 0; i < met.size(); ++i) {
    MAbstractType const* const type = record(met[i]);
    // A class without a record matches nothing, not even itself.
    if (!type) continue;
    if (met[i] == ancestor) return true;
    for (int const superclass : type->superclasses) {
      if (!contains(met, superclass)) met.push_back(superclass);
    }
  }
  return false;
}

char const* Mobject_system_impl::findSuperclassName(int classID, char const* name) {
  if (!dispatcher_ || dispatcher_->get_exact_names()) return nullptr;
  for (int const superclass : getSuperclasses(classID)) {
    if (compareTextNoCase(getClassName(superclass), name) == 0) return getClassName(superclass);
  }
  return nullptr;
}

// Goes depth first in the order of the superclasses. If 30 has the parents 31 and 32, and 31
// derives from 33, then asking for 33 or 32 gives 33, as all of 31's line is walked before 32. The
// answer is 0 if neither is reached.
int Mobject_system_impl::findNearerClass(int classID, int a, int b) {
  if (classID == a || classID == b) return classID;
  for (int const superclass : getSuperclasses(classID)) {
    if (int const found = findNearerClass(superclass, a, b)) return found;
  }
  return 0;
}

Mobject_system_impl::Relation Mobject_system_impl::getRelation(int a, int b) const {
  // Between a built-in class and any other the answer is fixed and the table is not read.
  if (isBuiltinClass(a) != isBuiltinClass(b)) {
    return isBuiltinClass(a) ? Relation::Inferior : Relation::Superior;
  }
  auto const entry = relations_.find({a, b});
  return entry == relations_.end() ? Relation::None : entry->second.relation;
}

bool Mobject_system_impl::setRelation(int a, int b, Relation relation) {
  Relation const current = getRelation(a, b);
  // A relation once set is never overwritten: setting it again answers true, setting a different
  // one false.
  if (a == b || current != Relation::None) return current == relation;
  // Both directions or neither: merging allocates nothing.
  relations_.merge(decltype(relations_){{{a, b}, {relation, a}},
                                        {{b, a}, {Relation{-static_cast<int>(relation)}, a}}});
  return true;
}

void Mobject_system_impl::eraseRelations(int classID, bool onlyItsOwn) {
  // The table is ordered by pairs, so all entries of one class lie together, starting at {classID,
  // 0}.
  auto entry = relations_.lower_bound({classID, 0});
  while (entry != relations_.end() && entry->first.first == classID) {
    if (onlyItsOwn && entry->second.declaredBy != classID) {
      ++entry;
      continue;
    }
    // The mirrored entry goes first, while this one still holds its key. The two are never the
    // same entry, since setRelation stores nothing for a class paired with itself.
    relations_.erase({entry->first.second, classID});
    entry = relations_.erase(entry);
  }
}

std::vector<DeclaredPrecedence> Mobject_system_impl::declaredPrecedence(int classID) const {
  std::vector<DeclaredPrecedence> declared;
  for (auto entry = relations_.lower_bound({classID, 0});
       entry != relations_.end() && entry->first.first == classID; ++entry) {
    // Both directions of a relation name the same declarer, so this skips what other classes
    // declared about this one.
    if (entry->second.declaredBy != classID) continue;
    declared.push_back({entry->first.second, entry->second.relation == Relation::Superior});
  }
  return declared;
}

void Mobject_system_impl::forgetPrecedence(int classID) { eraseRelations(classID, false); }

std::vector<DeclaredPrecedence> declaredPrecedence(Mobject_system& objectSystem, int classID) {
  auto const* const ours = dynamic_cast<Mobject_system_impl const*>(&objectSystem);
  return ours ? ours->declaredPrecedence(classID) : std::vector<DeclaredPrecedence>();
}

qvClassID findDominantClassID(Mobject_system& objectSystem, int count,
                              qvArray const* const* arguments) {
  boost::container::small_vector<qvClassID, 8> classes;
  for (int i = 0; i < count; ++i) {
    prefetchArrayAhead({arguments, static_cast<std::size_t>(count)}, i);
    qvClassID const id = qvGetTypeID(arguments[i]);
    // Each class is kept once, in the order of the arguments, so many arguments of one class cost
    // no extra comparisons.
    if (!contains(classes, id)) classes.push_back(id);
  }
  for (qvClassID const id : classes) {
    auto const wins = [&](qvClassID other) {
      return other != id && objectSystem.isInferior(id, other);
    };
    // The first class that is inferior to none of the others wins, so among unrelated classes the
    // leftmost argument decides.
    if (std::none_of(classes.begin(), classes.end(), wins)) return id;
  }
  // Reached without arguments, or when the declarations run in a circle: A below B, B below C and
  // C below A. setRelation compares single pairs and lets such a circle arise.
  Mobject_system::precedenceError();
}

}  // namespace zelo
