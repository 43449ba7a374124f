#include <cmath>
#include <utility>

#include <zelo/core/data_type.hpp>
#include <zelo/core/hash_map.hpp>
#include <zelo/core/package.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/core/upcalls.hpp>

namespace zelo {
namespace {

/// What getID worked out for a type, and the parent that the type had then. The name follows the
/// type's place, which changes only with its parent. It is kept here, since a field of the type's
/// would change the layout of a class that native types derive from.
struct WorkedOutID {
  ZELInterface const* parent = nullptr;
  ZELNameID id;
};

PointerHashMap<WorkedOutID>& workedOutIDs() {
  static auto& ids = *new PointerHashMap<WorkedOutID>(5003);
  return ids;
}

ZELNameID idAt(ZELDataType const& type, ZELInterface const* parent) {
  // A package's types hang under its type list; the list of the global types has no parent.
  ZELInterfacePtr const owner = parent ? parent->getParent() : nullptr;
  ZELPackage const* const package = zeliToPackage(owner);
  return qualifyName(package ? package->getNameID() : ZELNameID(), type.getName());
}

}  // namespace

ZELDataType::~ZELDataType() { workedOutIDs().erase(this); }

bool ZELDataType::isValueValid(ZELValue, ZELMsgException&) const { return true; }

Enumeration<ZELInterface*> ZELDataType::getInterfaces(ZELValue) const { return {}; }

std::uint32_t ZELDataType::getHashCode(ZELValue const& value) const {
  switch (getStorageKind()) {
    case StorageKind::Bool:
      return value.as<bool>() ? 1 : 0;
    case StorageKind::Int8:
      return static_cast<std::uint32_t>(value.as<std::int8_t>());
    case StorageKind::Int16:
      return static_cast<std::uint32_t>(value.as<std::int16_t>());
    case StorageKind::Int32:
      return value.as<std::uint32_t>();
    case StorageKind::Int64:
    case StorageKind::Double:
      return value.as<std::uint32_t>() +
             static_cast<std::uint32_t>(value.as<std::uint64_t>() >> 32);
    case StorageKind::Float: {
      auto const number = value.as<float>();
      bool const fitsInteger = std::abs(number) < 0x1p63F;
      return fitsInteger ? static_cast<std::uint32_t>(static_cast<std::int64_t>(number)) : 0;
    }
    case StorageKind::Pointer:
      return static_cast<std::uint32_t>(value.as<std::int64_t>() >> 3);
  }
  return 0;
}

ZELNameID ZELDataTypePtr::getID() const {
  ZELDataType const* const type = get();
  if (!type) return {};
  ZELInterface const* const parent = parentOf(*getInterface());
  WorkedOutID& known = workedOutIDs().findOrInsert(type);
  if (known.parent != parent || known.id.isNULL()) known = {parent, idAt(*type, parent)};
  return known.id;
}

ZELTypedValue::~ZELTypedValue() { setValue({}); }

void ZELTypedValue::setValue(ZELValue value) {
  ZELValue const old = std::exchange(value_, value);
  if (ZELDataType const* const type = type_) type->destroy(old);
}

void ZELTypedValue::setValueAndType(ZELValue value, ZELDataTypePtr type) {
  setValue(value);
  type_ = std::move(type);
}

}  // namespace zelo
