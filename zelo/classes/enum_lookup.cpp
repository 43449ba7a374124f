#include <cstdint>
#include <span>
#include <vector>

#include <zelo/classes/enum_lookup.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/hash_map.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {
namespace {

constexpr std::uint32_t kBucketCount = 51;

ZELInterface* objectAt(qvArray const* array, std::size_t index) {
  std::span<ZELInterfacePtr> const elements = objectElements(array);
  return index < elements.size() ? elements[index].get() : nullptr;
}

/// For members that wrap a number or a logical value, stored as `T`.
template <class T>
class BuiltinEnumLookup final : public EnumLookup {
 public:
  explicit BuiltinEnumLookup(qvClassID classID) : classID_(classID) {}

  void addValue(EnumMember const& member, ZELNameID const& name) override {
    T const* const key = keyAt(member.info->getValue(), 0);
    if (key && !names_.find(*key)) names_.put(*key, name);
  }

  ZELNameID lookupName(qvArray const* array, std::size_t index) override {
    T const* const key = keyAt(array, index);
    return key ? names_.lookup(*key) : ZELNameID();
  }

 private:
  /// The real part of the element; null if `array` has no such element of our class.
  T const* keyAt(qvArray const* array, std::size_t index) const {
    qvArray const* const data = array ? omGetUnderlyingArray(array) : nullptr;
    if (!data || data->get_class_id() != classID_ || index >= qvGetNumberOfElements(data)) {
      return nullptr;
    }
    return qvGetData<T>(data) + (qvIsComplex(data) ? 2 * index : index);
  }

  qvClassID classID_;
  ScalarHashMap<T> names_{kBucketCount};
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
std::unique_ptr<EnumLookup> byNumber(qvClassID classID) {
  return std::make_unique<BuiltinEnumLookup<T>>(classID);
}

}  // namespace

std::unique_ptr<EnumLookup> EnumLookup::create(bool isHandle, qvArray const* firstValue) {
  if (isHandle) return std::make_unique<HandleEnumLookup>();

  qvArray const* const data = firstValue ? omGetUnderlyingArray(firstValue) : nullptr;
  switch (qvClassID const id = data != firstValue ? data->get_class_id() : kQvNone) {
    // clang-format off
    case kQvLogical: return byNumber<std::uint8_t>(id);
    case kQvDouble:  return byNumber<double>(id);
    case kQvSingle:  return byNumber<float>(id);
    case kQvInt8:    return byNumber<std::int8_t>(id);
    case kQvUint8:   return byNumber<std::uint8_t>(id);
    case kQvInt16:   return byNumber<std::int16_t>(id);
    case kQvUint16:  return byNumber<std::uint16_t>(id);
    case kQvInt32:   return byNumber<std::int32_t>(id);
    case kQvUint32:  return byNumber<std::uint32_t>(id);
    case kQvInt64:   return byNumber<std::int64_t>(id);
    case kQvUint64:  return byNumber<std::uint64_t>(id);
    default:         return std::make_unique<ValueEnumLookup>();
      // clang-format on
  }
}

}  // namespace zelo
