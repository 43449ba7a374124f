// Objects are compared through their properties' data types, which come back here, through the
// host's isequal, for the objects inside the values. One comparison that is asked from outside is
// one `Comparison`, which the comparisons of the values inside it join.
// - A pair of handles that is met again while it is being compared is taken as equal: what could
//   tell the two apart is being looked at further up (a cycle). So the answer depends neither on
//   where a cycle is entered nor on which operand comes first.
// - Each pair of handles met joins its two objects into one class of objects taken as equal, and
//   a pair whose objects are one already is not compared again while no object has changed. So
//   graphs that share objects cost as many comparisons as they have objects, not as many as they
//   have paths or pairs; two rings of alike handles of m and n links cost m + n, not the lcm. A get
//   method that writes a property, deletes an object, adds a dynamic property or changes a tree
//   link makes the pairs met later be compared again.
// - Beyond a few levels of objects inside objects, a pair is not compared where it is met: it is
//   answered "equal so far" and waits on the comparison's own list, which the comparison works
//   through before it gives its answer. The answer is the conjunction of all the pairs either way,
//   and the native stack stays the same at any depth of data. Past that depth a pair's own values
//   are read, and their get methods run, before those of the pairs that it left waiting.
// A pair found unequal makes the whole comparison unequal, so it needs no memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include <zelo/bridge/arrays/equality.hpp>
#include <zelo/bridge/arrays/host_values.hpp>
#include <zelo/bridge/arrays/metadata.hpp>
#include <zelo/bridge/user_errors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/object_end.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/host/drosk.hpp>
#include <zelo/objects/object.hpp>
#include <zelo/types/held_value.hpp>

namespace zelo {
namespace {

/// How many pairs deep a comparison goes on the native stack before the pairs that it meets wait
/// on its list. Each level takes a round through the host's isequal, and more through cells and
/// structs; a few of them fit any stack.
constexpr int kNativeDepth = 16;

int callDepth() { return Mdispatcher::pDMain ? Mdispatcher::pDMain->get_call_depth() : 0; }

bool hasDynamicProperties(ZELInterface const& object) {
  return object.getDynamicProperties().hasMoreElements();
}

/// What two objects' classes and kinds leave of the question whether they are equal.
enum class Kinship { Unlike, Same, Values, Handles };

Kinship kinshipOf(ZELInterface const& a, ZELInterface const& b) {
  ZELClass* const cls = a.getClass();
  if (!cls || cls != b.getClass()) return Kinship::Unlike;
  if (!cls->isHandle()) return Kinship::Values;
  if (&a == &b) return Kinship::Same;
  // The members of a handle enumeration have no data that could tell them apart, so each is
  // only itself. A value enumeration's members compare by the values that they wrap.
  if (cls->isEnumeration()) return Kinship::Unlike;
  if (hasDynamicProperties(a) || hasDynamicProperties(b)) return Kinship::Unlike;
  return Kinship::Handles;
}

/// The handles that one comparison takes as equal, in classes: a union-find over their addresses.
/// What it learnt holds while no object has changed (ZELInterfaceI::stateGeneration).
class Classes {
 public:
  /// Takes a and b as one. False when they were one already.
  bool join(ZELInterface const& a, ZELInterface const& b) {
    std::uint64_t const now = ZELInterfaceI::stateGeneration();
    if (now != since_) {
      index_.clear();
      nodes_.clear();
      since_ = now;
    }
    std::size_t x = root(indexOf(a));
    std::size_t y = root(indexOf(b));
    if (x == y) return false;
    if (nodes_[x].size < nodes_[y].size) std::swap(x, y);
    nodes_[y].parent = x;
    nodes_[x].size += nodes_[y].size;
    return true;
  }

 private:
  struct Node {
    std::size_t parent;
    std::size_t size;
  };

  std::size_t indexOf(ZELInterface const& object) {
    if (nodes_.empty()) reserve();
    auto const [entry, isNew] = index_.try_emplace(&object, nodes_.size());
    if (isNew) nodes_.push_back({entry->second, 1});
    return entry->second;
  }

  /// Room for a small graph, which would otherwise grow the tables several times.
  void reserve() {
    index_.reserve(kFirstRoom);
    nodes_.reserve(kFirstRoom);
  }

  std::size_t root(std::size_t node) {
    std::size_t top = node;
    while (nodes_[top].parent != top) top = nodes_[top].parent;
    while (nodes_[node].parent != top) node = std::exchange(nodes_[node].parent, top);
    return top;
  }

  static constexpr std::size_t kFirstRoom = 64;

  std::uint64_t since_ = 0;
  std::unordered_map<ZELInterface const*, std::size_t> index_;
  std::vector<Node> nodes_;
};

class Comparison;

/// Whose values are being compared now, and at which depth of calls.
struct Opening {
  Comparison* comparison = nullptr;
  int callDepth = 0;
};

/// One comparison asked from outside, with what it has learnt of the pairs of handles that it met.
///
/// Get methods are user code that runs meanwhile. Each pair met holds its two objects until the
/// comparison ends, so that no object that a get method makes and drops can take the address, and
/// so the answers, of one that was compared, and no release runs user code halfway.
class Comparison : boost::noncopyable {
 public:
  explicit Comparison(bool nansEqual) : nansEqual_(nansEqual) {}

  /// The comparison whose values are being compared, when a call comes from that and asks with the
  /// same rule for NaNs; else null. A call from deeper down comes from user code (a method that
  /// overloads isequal, say), whose question is its own.
  static Comparison* joinable(bool nansEqual) {
    Comparison* const open = open_.comparison;
    return open && open->nansEqual_ == nansEqual && callDepth() <= open_.callDepth + 1 ? open
                                                                                       : nullptr;
  }

  /// The answer to `question` and to all the pairs that wait meanwhile. The pairs that one pair
  /// leaves waiting are compared in the order in which they were met, each with what waits for
  /// it, before the next.
  template <class Question>
  bool outermost(Question question) {
    bool equal = settle(question(*this), 0);
    while (equal && !waiting_.empty()) {
      Pending& next = *waiting_.back();
      waiting_.pop_back();
      std::size_t const mark = waiting_.size();
      equal = settle(compareWaiting(next), mark);
    }
    return equal;
  }

  /// Two elements of object arrays, either of which may be empty.
  bool areElementsEqual(ZELInterfacePtr const& a, ZELInterfacePtr const& b) {
    // A live value object is not simply equal to itself: it may hold a NaN.
    if (a.get() == b.get() && (nansEqual_ || !a || hasLeftItsClass(*a))) return true;
    return a && b && areEqual(*a, *b);
  }

  bool areEqual(ZELInterface& a, ZELInterface& b) {
    if (unequal_) return false;
    switch (kinshipOf(a, b)) {
      case Kinship::Unlike:
        return false;
      case Kinship::Same:
        return true;
      case Kinship::Values:
        // Value objects make no cycle, so only a pair that waits needs to be known.
        if (depth_ < kNativeDepth) return havePropertiesEqual(a, b);
        if (Pending& pair = pairOf(a, b); !pair.unfinished) wait(begin(pair));
        return true;
      case Kinship::Handles:
        break;
    }
    Pending& pair = pairOf(a, b);
    std::uint64_t const now = ZELInterfaceI::stateGeneration();
    // In progress further up, or found equal while no object has changed: what the classes know,
    // in one look.
    if (pair.unfinished || pair.since == now) return true;
    pair.since = now;
    if (!classes_.join(a, b)) return true;
    return depth_ < kNativeDepth ? compare(begin(pair)) : wait(begin(pair));
  }

  /// Whether two values of one property agree, with this comparison open to the objects inside.
  bool areValuesEqual(ZELDataType const& type, ZELValue a, ZELValue b) {
    ScopedValue const open(open_, Opening{this, callDepth()});
    auto const* const lenient = nansEqual_ ? dynamic_cast<CompareEqualNans const*>(&type) : nullptr;
    return lenient ? lenient->isEqualWithEqualNans(a, b) : type.isEqual(a, b);
  }

 private:
  using Pair = std::pair<ZELInterface const*, ZELInterface const*>;

  struct PairHash {
    std::size_t operator()(Pair const& pair) const {
      auto const first = reinterpret_cast<std::uintptr_t>(pair.first);
      auto const second = reinterpret_cast<std::uintptr_t>(pair.second);
      return static_cast<std::size_t>((first * 0x9E3779B97F4A7C15u) ^ second);
    }
  };

  /// A pair whose comparison has begun: being compared, waiting, or ended.
  struct Pending {
    Pending(ZELInterface* a, ZELInterface* b) : a(a), b(b) {}
    ZELInterfacePtr a;
    ZELInterfacePtr b;
    /// The pair in whose values it was met; null for one that the question met.
    Pending* within = nullptr;
    /// Itself and the pairs met in its values that have not ended; 0 before it begins and once
    /// it has ended. A pair ends with the last of them, as it would on the native stack.
    int unfinished = 0;
    /// The objects' generation when it was last met for handles; none before.
    std::uint64_t since = ~std::uint64_t{0};
  };

  Pending& pairOf(ZELInterface& a, ZELInterface& b) {
    if (pairs_.empty()) pairs_.reserve(32);
    return pairs_.try_emplace(Pair(&a, &b), &a, &b).first->second;
  }

  /// Begins a pair that is not in progress, inside the current one.
  Pending& begin(Pending& pair) {
    pair.within = current_;
    pair.unfinished = 1;
    if (current_) ++current_->unfinished;
    return pair;
  }

  /// Answers "equal so far" for a pair that is compared later.
  bool wait(Pending& pair) {
    waiting_.push_back(&pair);
    return true;
  }

  bool compare(Pending& pair) {
    bool equal = false;
    {
      ScopedValue const inside(current_, &pair);
      equal = havePropertiesEqual(*pair.a, *pair.b);
    }
    if (equal) end(pair);
    return equal;
  }

  /// A waiting pair, whose objects may have changed since it was met.
  bool compareWaiting(Pending& pair) {
    switch (kinshipOf(*pair.a, *pair.b)) {
      case Kinship::Unlike:
        return false;
      case Kinship::Same:
        return end(pair), true;
      default:
        return compare(pair);
    }
  }

  void end(Pending& pair) {
    Pending* ended = &pair;
    while (ended && --ended->unfinished == 0) ended = ended->within;
  }

  /// Puts the pairs that waited since `mark` in the order in which they are taken, and remembers
  /// an unequal answer for the joined questions still to come.
  bool settle(bool equal, std::size_t mark) {
    std::reverse(waiting_.begin() + static_cast<std::ptrdiff_t>(mark), waiting_.end());
    unequal_ = unequal_ || !equal;
    return !unequal_;
  }

  bool havePropertiesEqual(ZELInterface& a, ZELInterface& b);

  /// None while user code may run on a comparison's behalf, such as the get methods that give the
  /// values.
  static inline Opening open_;

  bool nansEqual_;
  bool unequal_ = false;
  /// The pairs compared on the native stack now.
  int depth_ = 0;
  /// The pair whose values are being compared.
  Pending* current_ = nullptr;
  /// Every pair begun, by its objects, which it holds until the comparison ends.
  std::unordered_map<Pair, Pending, PairHash> pairs_;
  Classes classes_;
  /// The pairs met beyond the native depth, last taken first.
  std::vector<Pending*> waiting_;
};

class PropCompareVisitor final : public ZELVisitor<ZELPropInfo*> {
 public:
  PropCompareVisitor(Comparison& comparison, ZELInterface* a, ZELInterface* b)
      : comparison_(comparison), a_(a), b_(b) {}

  bool visit(ZELPropInfo* property) override {
    equal_ = equal_ && unlessError<std::exception>(false, [&] { return agreeIn(*property); });
    return equal_;
  }

  bool equal() const { return equal_; }

 private:
  bool agreeIn(ZELPropInfo& property) const {
    if (!isStoredInObject(property)) return true;
    ZELDataTypePtr const type = property.getDataType();
    if (type.isNULL()) return true;

    // Held, not borrowed: the get methods of b, and of the objects inside either value, can write
    // the property while the values are compared.
    LanguageCallGuard const guard;
    StoredValueLoan const lentA(property, a_);
    HeldValue const a(*type, lentA.value());
    StoredValueLoan const lentB(property, b_);
    HeldValue const b(*type, lentB.value());
    return comparison_.areValuesEqual(*type, a.value(), b.value());
  }

  Comparison& comparison_;
  ZELInterfacePtr a_;
  ZELInterfacePtr b_;
  bool equal_ = true;
};

bool Comparison::havePropertiesEqual(ZELInterface& a, ZELInterface& b) {
  PropCompareVisitor visitor(*this, &a, &b);
  ScopedValue const deeper(depth_, depth_ + 1);
  ScopedValue const closed(open_, Opening{});
  a.getClass()->visitProperties(&visitor);
  return visitor.equal();
}

/// The answer to `question` in the comparison that it is part of: the open one, or its own.
template <class Question>
bool ask(bool nansEqual, Question question) {
  if (Comparison* const open = Comparison::joinable(nansEqual)) return question(*open);
  Comparison comparison(nansEqual);
  return comparison.outermost(question);
}

}  // namespace

// A question of its own even inside a comparison: its caller chooses by the answer, which a joined
// question gives only as "equal so far".
bool areObjectsEqual(ZELInterfacePtr const& a, ZELInterfacePtr const& b, bool nansEqual) {
  Comparison comparison(nansEqual);
  return comparison.outermost([&](Comparison& own) { return own.areEqual(*a, *b); });
}

bool areArraysEqual(qvArray const* a, qvArray const* b, bool nansEqual) {
  if (isOpaqueMetaDataArray(a) || isOpaqueMetaDataArray(b)) {
    OpaqueMetaData const* const first = getMetaDataRecord(a);
    OpaqueMetaData const* const second = getMetaDataRecord(b);
    return first && second && first->isEqual(*second);
  }
  if (!qvIsSameSize(a, b)) return false;
  auto const first = objectElements(a);
  auto const second = objectElements(b);
  // The elements are one question, so that the objects that they share are compared once.
  return ask(nansEqual, [&](Comparison& comparison) {
    return std::equal(
        first.begin(), first.end(), second.begin(), second.end(),
        [&](auto const& x, auto const& y) { return comparison.areElementsEqual(x, y); });
  });
}

}  // namespace zelo
