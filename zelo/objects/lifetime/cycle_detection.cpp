// The group is everything that the released object reaches without passing an object that is held
// from outside. One walk maps it and counts, for each member, the references that it gets from
// other members. A member with more references than that, or with a parent outside the group, is
// held by something that the walk has not seen; it lives, and so does all that it reaches. The
// rest is garbage.
//
// Where the walk reaches the entry of a group that an earlier test found held, and remembered, it
// steps from there straight to the group's exits (remembered_groups.cpp tells why that is sound).

#include <algorithm>

#include <zelo/objects/cycle_info.hpp>
#include <zelo/objects/lifetime/collector.hpp>
#include <zelo/objects/lifetime/cycle_detection.hpp>
#include <zelo/objects/lifetime/remembered_groups.hpp>

namespace zelo {
namespace {

/// Owns the open cursors of a walk.
class CursorStack : boost::noncopyable {
 public:
  explicit CursorStack(CycleInfo* first) : top_(first) {}
  ~CursorStack() {
    while (top_) pop();
  }

  CycleInfo* top() const { return top_; }
  void push(CycleInfo* child) { top_ = child; }
  void pop() { top_ = top_->popParent(); }

 private:
  CycleInfo* top_;
};

}  // namespace

bool CycleInfo::isMarked(RefManager* manager) { return manager->marked_; }

bool CycleInfo::isExternal(RefManager* manager) {
  if (manager->marked_) {
    manager->guardCount_ = 0;
    return manager->cycleDetectionOff_;
  }
  manager->forgetEarlierTests();
  return manager->isExternallyReferenced() || manager->isAncestorExternallyReferenced();
}

CycleTest::CycleTest(Memory memory) : useMemory_(memory == Memory::Use) {
  Collector::instance().setWalking(true);
  RememberedGroups::instance().openDraft();
}

CycleTest::~CycleTest() {
  Collector& collector = Collector::instance();
  auto const isDead = [](Node const& node) { return !node.object->visited_; };
  // An answer that memory gave is left to the whole walk that follows it. A lone object goes at
  // once, and needs no verdict (collector.cpp).
  bool const condemn = rootIsGarbage_ && !needsWholeWalk() &&
                       std::count_if(nodes_.begin(), nodes_.end(), isDead) > 1;
  if (condemn) collector.openVerdict();

  for (Node const& node : nodes_) {
    RefManager& object = *node.object;
    if (condemn && isDead(node)) collector.condemn(object);
    object.cycleCount_ =
        mapped_ ? std::max(0, object.counts_.internalRefCount() - node.foundCount - node.queueHolds)
                : 0;
    object.marked_ = false;
    object.visited_ = false;
  }
  collector.setWalking(false);
  RememberedGroups::instance().closeDraft();
}

bool CycleTest::isGarbage(RefManager& root) {
  mapGroup(root);
  mapped_ = true;
  visitReachable();
  rootIsGarbage_ = !root.visited_;
  if (!rootIsGarbage_) rememberGroup(root);
  return rootIsGarbage_;
}

// A later walk can enter the group through the root alone if every other member is explained by
// the references found inside it. Or some are held from outside too, by objects that the walk did
// not enter; if every member can be reached from one of them, the group holds itself.
void CycleTest::rememberGroup(RefManager& root) {
  // The root alone would cost a later walk no more than its exits do.
  if (enteredRememberedGroup_ || nodes_.size() == 1) return;
  Index holder = 1;
  while (holder < nodes_.size() && !isHeldFromOutside(nodes_[holder])) ++holder;
  bool const holdsItself = holder < nodes_.size();
  if (holdsItself && !reachesAll(holder)) return;
  RememberedGroups::instance().remember(root, nodes_.front().foundCount, holdsItself, nodes_);
}

bool CycleTest::reachesAll(Index from) const {
  List<bool> reached(nodes_.size(), false);
  List<Index> pending{from};
  reached[from] = true;
  std::size_t count = 1;
  while (!pending.empty()) {
    Index edge = nodes_[pending.back()].firstEdge;
    pending.pop_back();
    for (; edge != kNone; edge = edges_[edge].next) {
      Index const target = edges_[edge].target;
      if (reached[target]) continue;
      reached[target] = true;
      ++count;
      pending.push_back(target);
    }
  }
  return count == nodes_.size();
}

bool CycleTest::isHeldFromOutside(Node const& node) {
  return node.foundCount + node.queueHolds != node.object->counts_.internalRefCount() ||
         node.groupHoldsItself;
}

template <class Cursors>
void CycleTest::passRememberedGroup(RefManager& object, Cursors& cursors) {
  if (!object.remembered()) return;
  RememberedGroups::Group const* const group = RememberedGroups::instance().find(object);
  if (!group || !useMemory_) {
    // The walk goes into a remembered group itself, reached other than through its entry or not
    // passed over: that group cannot stand for what it holds in this walk, nor be part of another.
    enteredRememberedGroup_ = true;
    return;
  }
  reliedOnMemory_ = true;
  RememberedGroups::instance().vouch();
  Node& node = nodes_[object.tag_];
  node.foundCount += group->foundCount;
  node.groupHoldsItself = group->holdsItself;
  cursors.pop();
  CycleInfo* const parent = cursors.top();
  cursors.push(newGroupCursor(object, parent, group->exits));
}

void CycleTest::mapGroup(RefManager& root) {
  mark(root);
  // A walk that starts inside a remembered group, not at its entry, passes that group later with
  // the references that it holds to the root left out.
  if (root.remembered() && !RememberedGroups::instance().find(root)) enteredRememberedGroup_ = true;
  CursorStack cursors(root.newCycleInfo());
  while (CycleInfo* const current = cursors.top()) {
    CycleInfo* const child = current->nextChild();
    if (!child) {
      cursors.pop();
      continue;
    }
    cursors.push(child);
    RefManager* const object = child->getRefManager();
    if (!object || object->cycleDetectionOff_) {
      cursors.pop();
      continue;
    }
    bool const isNew = !object->marked_;
    if (isNew) mark(*object);
    if (child->isInternalReference()) {
      ++nodes_[object->tag_].foundCount;
      addEdge(current->getRefManager()->tag_, object->tag_);
    }
    if (!isNew) {
      cursors.pop();
    } else {
      passRememberedGroup(*object, cursors);
    }
  }
}

void CycleTest::mark(RefManager& object) {
  nodes_.push_back({&object});
  nodes_.back().queueHolds = Collector::instance().queueHoldsOn(object);
  if (object.condemned()) object.doubtVerdict();
  object.tag_ = static_cast<Index>(nodes_.size() - 1);
  object.marked_ = true;
}

void CycleTest::addEdge(Index from, Index to) {
  edges_.push_back({to, nodes_[from].firstEdge});
  nodes_[from].firstEdge = static_cast<Index>(edges_.size() - 1);
}

void CycleTest::visitReachable() {
  List<Index> pending;
  auto const visit = [&](Index index) {
    RefManager& object = *nodes_[index].object;
    if (!object.visited_) pending.push_back(index);
    object.visited_ = true;
  };

  for (Index index = 0; index < nodes_.size(); ++index) {
    Node const& node = nodes_[index];
    RefManager const* const parent = node.object->getParentRefManager();
    if (parent && parent->marked_) addEdge(parent->tag_, index);
    if (isHeldFromOutside(node) || (parent && !parent->marked_)) {
      visit(index);
    }
  }

  while (!pending.empty()) {
    Index edge = nodes_[pending.back()].firstEdge;
    pending.pop_back();
    for (; edge != kNone; edge = edges_[edge].next) visit(edges_[edge].target);
  }
}

}  // namespace zelo
