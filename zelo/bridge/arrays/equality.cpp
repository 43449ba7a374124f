// Objects are compared through their properties' data types, which come back here for the objects
// inside the values. Two things keep that recursion finite: a handle that is met again while it is
// being compared answers from its first partner, and beyond a fixed depth the comparison gives up.

#include <algorithm>

#include <zelo/bridge/arrays/equality.hpp>
#include <zelo/bridge/arrays/host_values.hpp>
#include <zelo/bridge/arrays/metadata.hpp>
#include <zelo/bridge/user_errors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/core/context.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/object_end.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {
namespace {

constexpr int kMaxDepth = 500;

int depth = 0;

/// Data types take any error for "unequal", so an error could not get out from deep down. This
/// does, and the outermost comparison raises it.
bool tooDeep = false;

class PropCompareVisitor final : public ZELVisitor<ZELPropInfo*> {
 public:
  PropCompareVisitor(ZELInterface* a, ZELInterface* b, bool nansEqual)
      : a_(a), b_(b), nansEqual_(nansEqual) {}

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
    auto const* const lenient = nansEqual_ ? dynamic_cast<CompareEqualNans*>(type.get()) : nullptr;
    return lenient ? lenient->isEqualWithEqualNans(a.value(), b.value())
                   : type->isEqual(a.value(), b.value());
  }

  ZELInterfacePtr a_;
  ZELInterfacePtr b_;
  bool nansEqual_;
  bool equal_ = true;
};

bool havePropertiesEqual(ZELInterface& a, ZELInterface& b, bool nansEqual) {
  if (depth == 0) tooDeep = false;
  if (depth == kMaxDepth) tooDeep = true;
  if (tooDeep) return false;

  PropCompareVisitor visitor(&a, &b, nansEqual);
  {
    ScopedValue const deeper(depth, depth + 1);
    a.getClass()->visitProperties(&visitor);
  }
  if (tooDeep && depth == 0) {
    raise(
        ZELMsgException("VELKOR:recursionLimit", "Objects are nested too deeply to be compared."));
  }
  return visitor.equal();
}

bool hasDynamicProperties(ZELInterface const& object) {
  return object.getDynamicProperties().hasMoreElements();
}

bool areElementsEqual(ZELInterfacePtr const& a, ZELInterfacePtr const& b, bool nansEqual) {
  // A live value object is not simply equal to itself: it may hold a NaN.
  if (a.get() == b.get() && (nansEqual || !a || hasLeftItsClass(*a))) return true;
  return a && b && areObjectsEqual(a.get(), b.get(), nansEqual);
}

}  // namespace

bool areObjectsEqual(ZELInterfacePtr const& a, ZELInterfacePtr const& b, bool nansEqual) {
  ZELClass* const cls = a->getClass();
  if (!cls || cls != b->getClass()) return false;
  if (!cls->isHandle()) return havePropertiesEqual(*a, *b, nansEqual);

  if (a.get() == b.get()) return true;
  // The members of a handle enumeration have no data that could tell them apart, so each is only
  // itself. A value enumeration's members compare by the values that they wrap.
  if (cls->isEnumeration()) return false;
  if (hasDynamicProperties(*a) || hasDynamicProperties(*b)) return false;
  ZELContext& context = getSystemContext();
  ZELInterface* const formerPartner = context.exchangeComparedObject(a, b);
  ScopeExit const restore([&] { context.setComparedObject(a, formerPartner); });
  return formerPartner ? formerPartner == b.get() : havePropertiesEqual(*a, *b, nansEqual);
}

bool areArraysEqual(qvArray const* a, qvArray const* b, bool nansEqual) {
  if (isOpaqueMetaDataArray(a) || isOpaqueMetaDataArray(b)) {
    OpaqueMetaData const* const first = getMetaDataRecord(a);
    OpaqueMetaData const* const second = getMetaDataRecord(b);
    return first && second && first->isEqual(*second);
  }
  auto const first = objectElements(a);
  auto const second = objectElements(b);
  return qvIsSameSize(a, b) && std::equal(first.begin(), first.end(), second.begin(), second.end(),
                                          [&](auto const& x, auto const& y) {
                                            return areElementsEqual(x, y, nansEqual);
                                          });
}

}  // namespace zelo
