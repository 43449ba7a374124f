#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <zelo/classes/enum_lookup.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/hash_map.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {
namespace {

/// The value of an element that wraps a number: its imaginary part is zero unless it is complex.
template <class T>
struct Number {
  T real;
  T imaginary;
};

}  // namespace

/// By the real part's bits, so that a real number lies where it alone would put it: -0 finds no
/// member that holds 0, and NaN never finds one. Both parts must be equal.
template <class T>
struct KeyTraits<Number<T>> {
  static std::uint64_t hash(Number<T> key) { return KeyTraits<T>::hash(key.real); }
  static bool equal(Number<T> a, Number<T> b) {
    return a.real == b.real && a.imaginary == b.imaginary;
  }
};

namespace {

constexpr std::uint32_t kBucketCount = 51;

ZELInterface* objectAt(qvArray const* array, std::size_t index) {
  std::span<ZELInterfacePtr> const elements = objectElements(array);
  return index < elements.size() ? elements[index].get() : nullptr;
}

/// The array that holds the number of element `index` of `array`, and its place there. One object,
/// like an array of numbers, holds all its elements' numbers; of several objects, each wraps its
/// own, and an element that wraps anything but one number has none. Nor has an object of any class
/// but the members' own, whatever it wraps, as it would be no member of a handle or value kind.
std::pair<qvArray const*, std::size_t> numberOf(qvArray const* array, std::size_t index,
                                                ZELClass const* owner) {
  std::size_t const count = objectElements(array).size();
  if (count == 0) return {omGetUnderlyingArray(array), index};
  ZELInterface const* const object = objectAt(array, count == 1 ? 0 : index);
  if (!object || object->getClass() != owner) return {nullptr, 0};
  if (count == 1) return {omGetUnderlyingArray(array), index};
  qvArray const* const wrapped = wrappedArrayOf(*object);
  return {wrapped && qvIsScalar(wrapped) ? wrapped : nullptr, 0};
}

/// For members that wrap a number or a logical value, stored as `T`.
template <class T>
class BuiltinEnumLookup final : public EnumLookup {
 public:
  BuiltinEnumLookup(ZELClass const& owner, qvClassID classID) : owner_(&owner), classID_(classID) {}

  void addValue(EnumMember const& member, ZELNameID const& name) override {
    std::optional<Number<T>> const key = keyAt(member.info->getValue(), 0);
    if (key && !names_.find(*key)) names_.put(*key, name);
  }

  ZELNameID lookupName(qvArray const* array, std::size_t index) override {
    std::optional<Number<T>> const key = keyAt(array, index);
    return key ? names_.lookup(*key) : ZELNameID();
  }

 private:
  /// The number of the element; none if `array` has no such element of our class.
  std::optional<Number<T>> keyAt(qvArray const* array, std::size_t index) const {
    auto const [data, place] = numberOf(array, index, owner_);
    if (!data || data->get_class_id() != classID_ || place >= qvGetNumberOfElements(data)) {
      return std::nullopt;
    }
    T const* const numbers = qvGetData<T>(data);
    if (!qvIsComplex(data)) return Number<T>{numbers[place], T{}};
    return Number<T>{numbers[2 * place], numbers[2 * place + 1]};
  }

  ZELClass const* owner_;
  qvClassID classID_;
  ScalarHashMap<Number<T>> names_{kBucketCount};
};

/// Compares an object with the members' objects one by one.
///
/// It asks the members for those each time. They do not stay the same: an attempt to clear the
/// class copies them, or drops them to be made again later.
class ValueEnumLookup : public EnumLookup {
 public:
  void addValue(EnumMember const& member, ZELNameID const& name) override {
    members_.push_back({member, name});
  }

  ZELNameID lookupName(qvArray const* array, std::size_t index) override {
    ZELInterfacePtr const object = objectAt(array, index);
    if (!object) return {};
    // The constructor of a member that is made again asks whether its result is a member.
    if (searching_) return knownName<"ok">();
    ScopedValue const searching(searching_, true);
    return search(object);
  }

 protected:
  struct Entry {
    EnumMember member;
    ZELNameID name;

    ZELInterface* object() const {
      return member.isAlive() ? objectAt(member.info->getValue(), 0) : nullptr;
    }
  };

  virtual ZELNameID search(ZELInterfacePtr const& object) const {
    for (Entry const& entry : members_) {
      ZELInterface* const candidate = entry.object();
      if (candidate && areObjectsEqual(object, candidate, /*nansEqual=*/true)) return entry.name;
    }
    return {};
  }

  std::vector<Entry> members_;

 private:
  bool searching_ = false;
};

/// Finds a handle by its address.
class HandleEnumLookup final : public ValueEnumLookup {
 public:
  void addValue(EnumMember const& member, ZELNameID const& name) override {
    ValueEnumLookup::addValue(member, name);
    ZELInterface const* const object = members_.back().object();
    if (!places_.find(object)) places_.put(object, members_.size() - 1);
  }

 private:
  ZELNameID search(ZELInterfacePtr const& object) const override {
    Entry const& likely = members_[places_.lookup(object.get())];
    if (likely.object() == object) return likely.name;
    for (Entry const& entry : members_) {
      if (entry.object() == object) return entry.name;
    }
    return {};
  }

  /// Where in `members_` an object was when it was added.
  PointerHashMap<std::size_t> places_{kBucketCount};
};

template <class T>
std::unique_ptr<EnumLookup> byNumber(ZELClass const& owner, qvClassID classID) {
  return std::make_unique<BuiltinEnumLookup<T>>(owner, classID);
}

}  // namespace

std::unique_ptr<EnumLookup> EnumLookup::create(ZELClass const& owner, bool isHandle,
                                               qvArray const* firstValue) {
  if (isHandle) return std::make_unique<HandleEnumLookup>();

  qvArray const* const data = firstValue ? omGetUnderlyingArray(firstValue) : nullptr;
  switch (qvClassID const id = data != firstValue ? data->get_class_id() : kQvNone) {
    // clang-format off
    case kQvLogical: return byNumber<std::uint8_t>(owner, id);
    case kQvDouble:  return byNumber<double>(owner, id);
    case kQvSingle:  return byNumber<float>(owner, id);
    case kQvInt8:    return byNumber<std::int8_t>(owner, id);
    case kQvUint8:   return byNumber<std::uint8_t>(owner, id);
    case kQvInt16:   return byNumber<std::int16_t>(owner, id);
    case kQvUint16:  return byNumber<std::uint16_t>(owner, id);
    case kQvInt32:   return byNumber<std::int32_t>(owner, id);
    case kQvUint32:  return byNumber<std::uint32_t>(owner, id);
    case kQvInt64:   return byNumber<std::int64_t>(owner, id);
    case kQvUint64:  return byNumber<std::uint64_t>(owner, id);
    default:         return std::make_unique<ValueEnumLookup>();
      // clang-format on
  }
}

}  // namespace zelo
