// Objects are compared through their properties' data types, which come back here, through the
// host's isequal, for the objects inside the values. One comparison that is asked from outside is
// one `Comparison`, which the comparisons of the values inside it join. It keeps each pair of
// handles that it has met, by the pair:
// - A pair that is met again while it is being compared is taken as equal: what could tell the two
//   apart is being looked at further up (a cycle). So the answer depends neither on where a cycle
//   is entered nor on which operand comes first.
// - A pair that was found equal is not compared again while no object has changed since its
//   comparison began, so graphs that share objects cost as many comparisons as they have pairs of
//   objects, not as many as they have paths. A get method that writes a property, deletes an
//   object or adds a dynamic property makes the pairs met later be compared again.
// A pair found unequal makes the whole comparison unequal, so it needs no memory. Beyond a fixed
// depth the comparison gives up.

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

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

namespace zelo {
namespace {

constexpr int kMaxDepth = 500;

int callDepth() { return Mdispatcher::pDMain ? Mdispatcher::pDMain->get_call_depth() : 0; }

bool hasDynamicProperties(ZELInterface const& object) {
  return object.getDynamicProperties().hasMoreElements();
}

class Comparison;

/// Whose values are being compared now, and at which depth of calls.
struct Opening {
  Comparison* comparison = nullptr;
  int callDepth = 0;
};

/// One comparison asked from outside, with what it has learnt of the pairs of handles that it met.
///
/// Get methods are user code that runs meanwhile. What it learnt of a pair holds while no object
/// has changed (ZELInterfaceI::stateGeneration): a change makes it compare the pair again when it
/// meets it next. Each pair met holds its two objects, so that no object that a get method makes
/// and drops can take the address, and so the answers, of one that was compared.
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

  /// Raises VELKOR:recursionLimit when the objects are nested too deeply to be compared.
  template <class Question>
  bool outermost(Question question) {
    bool const equal = question(*this);
    if (tooDeep_) {
      raise(ZELMsgException("VELKOR:recursionLimit",
                            "Objects are nested too deeply to be compared."));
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
    ZELClass* const cls = a.getClass();
    if (!cls || cls != b.getClass()) return false;
    if (!cls->isHandle()) return havePropertiesEqual(a, b);

    if (&a == &b) return true;
    // The members of a handle enumeration have no data that could tell them apart, so each is
    // only itself. A value enumeration's members compare by the values that they wrap.
    if (cls->isEnumeration()) return false;
    if (hasDynamicProperties(a) || hasDynamicProperties(b)) return false;
    return areHandlesEqual(a, b);
  }

  /// Whether two values of one property agree, with this comparison open to the objects inside.
  bool areValuesEqual(ZELDataType const& type, ZELValue a, ZELValue b) {
    ScopedValue const open(open_, Opening{this, callDepth()});
    auto const* const lenient = nansEqual_ ? dynamic_cast<CompareEqualNans const*>(&type) : nullptr;
    return lenient ? lenient->isEqualWithEqualNans(a, b) : type.isEqual(a, b);
  }

 private:
  using Pair = std::pair<ZELInterface const*, ZELInterface const*>;

  /// A pair met, which is being compared or was found equal.
  struct Met {
    Met(ZELInterface* a, ZELInterface* b) : a(a), b(b) {}
    ZELInterfacePtr a;
    ZELInterfacePtr b;
    bool inProgress = true;
    /// The objects' generation when its comparison began.
    std::uint64_t since = 0;
  };

  bool areHandlesEqual(ZELInterface& a, ZELInterface& b) {
    auto const [entry, isNew] = met_.try_emplace(Pair(&a, &b), &a, &b);
    Met& met = entry->second;
    std::uint64_t const now = ZELInterfaceI::stateGeneration();
    if (!isNew && (met.inProgress || met.since == now)) return true;
    met.inProgress = true;
    met.since = now;
    ScopeExit forget([&, entry = entry] { met_.erase(entry); });
    if (!havePropertiesEqual(a, b)) return false;
    forget.dismiss();
    met.inProgress = false;
    return true;
  }

  bool havePropertiesEqual(ZELInterface& a, ZELInterface& b);

  /// None while user code may run on a comparison's behalf, such as the get methods that give the
  /// values.
  static inline Opening open_;

  bool nansEqual_;
  int depth_ = 0;
  bool tooDeep_ = false;
  /// The pairs in progress and those found equal.
  std::map<Pair, Met> met_;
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

    LanguageCallGuard const guard;
    StoredValueLoan const a(property, a_);
    StoredValueLoan const b(property, b_);
    return comparison_.areValuesEqual(*type, a.value(), b.value());
  }

  Comparison& comparison_;
  ZELInterfacePtr a_;
  ZELInterfacePtr b_;
  bool equal_ = true;
};

bool Comparison::havePropertiesEqual(ZELInterface& a, ZELInterface& b) {
  if (depth_ == kMaxDepth) tooDeep_ = true;
  if (tooDeep_) return false;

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

bool areObjectsEqual(ZELInterfacePtr const& a, ZELInterfacePtr const& b, bool nansEqual) {
  return ask(nansEqual, [&](Comparison& comparison) { return comparison.areEqual(*a, *b); });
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
