#include <algorithm>
#include <random>
#include <set>

#include <tests/objects/nodes.hpp>

namespace zelo::test {
namespace {

/// Random operations on real objects and on a plain graph that says which of them must be gone.
class RandomGraph {
 public:
  RandomGraph(Nodes& nodes, unsigned seed, bool list) : nodes_(nodes), random_(seed), list_(list) {}
  /// Objects in no tree, without dynamic properties.
  RandomGraph(Nodes& nodes, unsigned seed) : RandomGraph(nodes, seed, false) { chains_ = true; }

  /// Long chains and rings, built at either end, and read, written and let go of in between.
  void chainStep() {
    std::vector<int> const alive = living();
    if (alive.empty() || holds_.empty()) {
      create();
      return;
    }
    std::size_t const hold = random_() % holds_.size();
    int const held = holds_[hold].first;
    if (model_[held].dead) {
      holds_.erase(holds_.begin() + static_cast<std::ptrdiff_t>(hold));
      return;
    }
    int const a = pick(alive);
    unsigned const kind = random_() % 32;
    if (kind < 12) {
      // head = Link(head), which takes it in Q
      int const head = create();
      setLink(head, 1, held);
      holds_.erase(holds_.begin() + static_cast<std::ptrdiff_t>(hold));
    } else if (kind < 20) {
      // A doubly linked tail: tail.P = Link; that.Q = tail; tail = that. P is free at a head.
      int const tail = create();
      setLink(held, 0, tail);
      setLink(tail, 1, held);
      holds_.erase(holds_.begin() + static_cast<std::ptrdiff_t>(hold));
    } else if (kind < 22) {
      // Closes a ring, or cuts one.
      setLink(a, static_cast<int>(random_() % 2), chance(4) ? kNone : held);
    } else if (kind < 25) {
      if (model_[a].targets[0] != kNone)
        ZELInterfacePtr const read = referent(model_[a].object, "P");
    } else if (kind < 27) {
      holds_.emplace_back(a, model_[a].object);
    } else if (kind < 28) {
      if (chance(3)) destroy(a);
    } else {
      drop();
    }
  }

  /// Chains longer than destructions nest, side links into them at any depth, and rings through
  /// both, so that what a release lets go of waits in the collector's queue while other objects
  /// are tested. P is the next link and Q the side link.
  void deepStep() {
    int const a = somewhereAlong(random_() % kDeep);
    if (a == kNone) {
      create();
      return;
    }
    switch (random_() % 16) {
      case 0:
      case 1:
      case 2:
        return grow(walk(a, kDeep));
      case 3:
      case 4:
      case 5:
      case 6:
        // Where the release of a held link, or of what it refers to, starts to queue.
        return sideRing(somewhereAlong(kNesting - 4 + random_() % 8));
      case 7:
      case 8:
        return setLink(a, 1, somewhereAlong(random_() % kDeep));
      case 9:
        return setLink(a, 0, somewhereAlong(random_() % kDeep));
      case 10:
        return setLink(a, static_cast<int>(random_() % 2), kNone);
      case 11:
        holds_.emplace_back(a, model_[a].object);
        return;
      case 12:
        if (model_[a].targets[1] != kNone)
          ZELInterfacePtr const read = referent(model_[a].object, "Q");
        return;
      case 13:
        if (chance(4)) destroy(a);
        return;
      default:
        return drop();
    }
  }

  void step() {
    std::vector<int> const alive = living();
    if (alive.size() < 2 || (alive.size() < 9 && chance(6))) {
      create();
      return;
    }
    int const a = pick(alive);
    int const b = pick(alive);
    // As in the language, whoever works on an object holds it meanwhile.
    ZELInterfacePtr const first = model_[a].object;
    ZELInterfacePtr const second = model_[b].object;
    switch (random_() % 16) {
      case 0:
        return link(a, kNone);
      case 1:
        return unparent(a);
      case 2:
        if (chance(4)) destroy(a);
        return;
      case 3:
      case 4:
        holds_.emplace_back(a, first);
        return;
      case 5:
      case 6:
      case 7:
        return adopt(a, b);
      case 8:
      case 9:
      case 10:
      case 11:
        return link(a, b);
      default:
        return drop();
    }
  }

  bool holdsAny() const { return !holds_.empty(); }

  void drop() {
    if (holdsAny()) holds_.erase(holds_.begin() + random_() % holds_.size());
  }

  /// How many objects must still be allocated: the reachable ones, and the deleted ones that they
  /// or the holds still refer to.
  std::size_t allocated() const {
    std::set<int> const reached = reachable();
    std::set<int> all = reached;
    for (auto const& [id, object] : holds_) all.insert(id);
    for (int const id : reached)
      all.insert(std::begin(model_[id].targets), std::end(model_[id].targets));
    all.erase(kNone);
    return all.size();
  }

  /// For each object made so far, how often its delete method must have run by now.
  std::vector<int> expectedDeleteRuns() {
    expectedDeletions();
    std::vector<int> runs;
    for (Node const& node : model_) runs.push_back(node.dead ? 1 : 0);
    return runs;
  }

  /// The names of the objects that must have been deleted by now.
  std::multiset<std::string> const& expectedDeletions() {
    for (bool changed = true; changed;) {
      changed = false;
      std::set<int> const reached = reachable();
      for (int const id : living()) {
        if (reached.contains(id)) continue;
        kill(id);
        changed = true;
      }
    }
    return dead_;
  }

 private:
  static constexpr int kNone = -1;
  static constexpr char const* kProperties[] = {"P", "Q", "Dynamic"};

  struct Node {
    ZELInterface* object;
    int targets[3] = {kNone, kNone, kNone};
    int parent = kNone;
    bool dead = false;
  };

  /// How deep destructions nest before they wait in the collector's queue, and a depth beyond.
  static constexpr unsigned kNesting = 100;
  static constexpr unsigned kDeep = kNesting + 30;

  bool chance(unsigned oneIn) { return random_() % oneIn == 0; }
  int pick(std::vector<int> const& ids) { return ids[random_() % ids.size()]; }

  std::vector<int> living() const {
    std::vector<int> ids;
    for (int id = 0; id < std::ssize(model_); ++id) {
      if (!model_[id].dead) ids.push_back(id);
    }
    return ids;
  }

  int create() {
    int const id = static_cast<int>(model_.size());
    ZELInterfacePtr const object = nodes_.make(std::to_string(id));
    if (chains_) {
      model_.push_back({object});
      holds_.emplace_back(id, object);
      return id;
    }
    object->addDynamicProperty(ZELGenericProp::createNewDynamicProp("Dynamic", "any"));
    // Event data holds references of its own, and exists only where somebody listens.
    if (chance(3)) listener_.hear(object, "ObjectChildRemoved").hear(object, "ObjectChildAdded");
    model_.push_back({object});
    holds_.emplace_back(id, object);
    return id;
  }

  void setLink(int from, int slot, int to) {
    model_[from].targets[slot] = to;
    refer(model_[from].object, kProperties[slot], to == kNone ? nullptr : model_[to].object);
  }

  /// A living object up to `depth` links along the chain of P from a held one, or kNone if none
  /// is held.
  int somewhereAlong(unsigned depth) {
    while (!holds_.empty()) {
      std::size_t const hold = random_() % holds_.size();
      int const at = holds_[hold].first;
      if (model_[at].dead) {
        holds_.erase(holds_.begin() + static_cast<std::ptrdiff_t>(hold));
        continue;
      }
      return walk(at, depth);
    }
    return kNone;
  }

  /// As far as `steps` links of P lead from `from` to living objects.
  int walk(int from, unsigned steps) const {
    for (; steps > 0; --steps) {
      int const next = model_[from].targets[0];
      if (next == kNone || model_[next].dead) break;
      from = next;
    }
    return from;
  }

  /// A new chain in `from`'s P, built link by link from its head; the old one is let go.
  void grow(int from) {
    int const head = create();
    int last = head;
    for (unsigned length = random_() % kDeep; length > 0; --length) {
      int const next = create();
      setLink(last, 0, next);
      holds_.pop_back();
      last = next;
    }
    setLink(from, 0, head);
    holds_.pop_back();
  }

  /// A new object on `from`'s side that points a few links further on, and is pointed back to.
  void sideRing(int from) {
    int const side = create();
    int const onward = walk(from, 1 + random_() % 3);
    setLink(from, 1, side);
    setLink(side, 0, onward);
    setLink(onward, 1, side);
    holds_.pop_back();
  }

  void link(int from, int to) {
    setLink(from, static_cast<int>(random_() % std::size(kProperties)), to);
  }

  void adopt(int parent, int child) {
    for (int above = parent; above != kNone; above = model_[above].parent) {
      if (above == child) return;
    }
    for (Node& node : model_) {
      if (list_ && node.parent == parent) node.parent = kNone;
    }
    model_[child].parent = parent;
    model_[parent].object->addChild(anybody(), model_[child].object);
  }

  void unparent(int child) {
    int const parent = std::exchange(model_[child].parent, kNone);
    if (parent == kNone) return;
    ZELInterfacePtr(model_[parent].object)->removeChild(anybody(), model_[child].object);
  }

  void destroy(int id) {
    kill(id);
    model_[id].object->destroy(anybody());
  }

  void kill(int id) {
    if (!std::exchange(model_[id].dead, true)) dead_.insert(std::to_string(id));
    if (chains_) return;
    for (int const other : living()) {
      if (model_[other].parent == id) kill(other);
    }
  }

  std::set<int> reachable() const {
    std::set<int> reached;
    std::vector<int> pending;
    for (auto const& [id, object] : holds_) pending.push_back(id);
    while (!pending.empty()) {
      int const id = pending.back();
      pending.pop_back();
      if (id == kNone || model_[id].dead || !reached.insert(id).second) continue;
      pending.insert(pending.end(), std::begin(model_[id].targets), std::end(model_[id].targets));
      if (chains_) continue;
      for (int const other : living()) {
        if (model_[other].parent == id) pending.push_back(other);
      }
    }
    return reached;
  }

  Nodes& nodes_;
  std::mt19937 random_;
  bool list_;
  bool chains_ = false;
  NativeListener listener_{[](ZELEventData&) {}};
  std::vector<Node> model_;
  std::vector<std::pair<int, ZELInterfacePtr>> holds_;
  std::multiset<std::string> dead_;
};

TEST(Lifetime, RandomGraphsLoseExactlyWhatIsUnreachable) {
  Nodes trees("LifeRandomTree");
  Nodes lists("LifeRandomList", ZELConnectivity::List);
  for (Nodes* const nodes : {&trees, &lists}) RandomGraph(*nodes, 0, false).step();
  int const before = liveObjects();

  for (unsigned seed = 1; seed <= 200; ++seed) {
    bool const list = seed % 4 == 0;
    Nodes& nodes = list ? lists : trees;
    nodes.log.clear();
    RandomGraph graph(nodes, seed, list);
    for (int step = 0; step < 150 || graph.holdsAny(); ++step) {
      step < 150 ? graph.step() : graph.drop();
      ASSERT_EQ(std::multiset(nodes.log.begin(), nodes.log.end()), graph.expectedDeletions())
          << "seed " << seed << ", step " << step;
    }
    ASSERT_EQ(liveObjects(), before) << "seed " << seed;
  }
}

/// Runs `seeds` graphs of objects in no tree through `steps` of `step` each, and then lets go of
/// all. After every step, exactly the objects that the graph can no longer reach have been deleted,
/// each once, and all of them freed but those still referred to.
void expectOnlyTheUnreachableToGo(char const* className, void (RandomGraph::*step)(),
                                  unsigned seeds, int steps) {
  Nodes chains(className, ZELConnectivity::None);
  (RandomGraph(chains, 0).*step)();
  int const before = liveObjects();

  for (unsigned seed = 1; seed <= seeds; ++seed) {
    chains.log.clear();
    std::vector<int> runs;  // of each object's delete method
    RandomGraph graph(chains, seed);
    for (int count = 0; count < steps || graph.holdsAny(); ++count) {
      count < steps ? (graph.*step)() : graph.drop();
      std::vector<int> const expected = graph.expectedDeleteRuns();
      runs.resize(expected.size());
      for (std::string const& name : std::exchange(chains.log, {})) ++runs.at(std::stoul(name));
      auto const id =
          std::mismatch(runs.begin(), runs.end(), expected.begin()).first - runs.begin();
      ASSERT_EQ(id, std::ssize(runs)) << "object " << id << "'s delete method has run " << runs[id]
                                      << " times, seed " << seed << ", step " << count;
      ASSERT_EQ(liveObjects(), before + static_cast<int>(graph.allocated()))
          << "seed " << seed << ", step " << count;
    }
  }
}

// A release deep in a chain queues what it lets go of, and other objects are tested meanwhile, so
// the queue's hold and what was remembered during it must both be gone by the time it is drained.
TEST(Lifetime, DeepReleasesRingsAndSideLinksLoseExactlyWhatIsUnreachable) {
  expectOnlyTheUnreachableToGo("LifeRandomDeep", &RandomGraph::deepStep, 6, 1000);
}

// Each release of a link's last outside reference may pass over what earlier tests remembered;
// every kind of step here can make that wrong.
TEST(Lifetime, LongChainsAndRingsLoseExactlyWhatIsUnreachable) {
  expectOnlyTheUnreachableToGo("LifeRandomChain", &RandomGraph::chainStep, 12, 3000);
}

}  // namespace
}  // namespace zelo::test
