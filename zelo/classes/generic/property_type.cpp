/*
 * Finds the data type that a property names, and converts between the word that callers pass
 * around and the bytes of a slot. A successful lookup sets the cached type together with the
 * storage kind and flags derived from it. The slot functions rely on these without checking, so a
 * lookup has to come before a slot is read or written. A slot of pointer kind owns what it points
 * to; the other kinds are plain bits.
 */
#include <cstdint>
#include <cstring>
#include <exception>
#include <typeinfo>

#include <zelo/classes/generic/property_type.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/package.hpp>
#include <zelo/types/array_data_type.hpp>
#include <zelo/types/reference_kinds.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

template <class T>
T load(std::byte const* slot) {
  T value;
  // Copying bytes keeps to the aliasing and alignment rules, which reading the slot through a cast
  // pointer might not.
  std::memcpy(&value, slot, sizeof value);
  return value;
}

template <class T>
void store(std::byte* slot, T value) {
  // T decides how many bytes change: an std::int16_t writes two and leaves the rest of the block
  // alone.
  std::memcpy(slot, &value, sizeof value);
}

/// "geo.Point scalar" is a type of the class "geo.Point".
ZELNameID classOfType(ZELNameID const& typeName) {
  // For "geo.Point scalar" the blank is at 9, so the first nine characters are kept. A name
  // without a blank is its own class name.
  std::size_t const blank = typeName.view().find(' ');
  return blank == std::string_view::npos ? typeName : ZELNameID(typeName.c_str(), 0, blank);
}

}  // namespace

PropertyType::PropertyType(ZELNameID typeName, ZELNameID typePackage)
    : typeName_(std::move(typeName)),
      typePackage_(std::move(typePackage)),
      typeIsAny_(typeName_ == knownName<"any">()) {}

ZELDataType* PropertyType::lookUp(char const* property) {
  ZELDataTypePtr found = find(property);
  ZELDataType* const type = found.get();
  // A failed lookup changes nothing, so a type found earlier stays in use.
  if (!type) return nullptr;

  // The values stored through the type before are read through this one from now on.
  if (cachedType_ && cachedType_ != type) forgetRememberedGroups();
  cachedType_ = type;
  storageKind_ = type->getStorageKind();
  auto const* const arrayType = dynamic_cast<ZELArrayDataType const*>(type);
  holdsArrays_ = arrayType != nullptr;
  // It leaves isValueValid as ZELDataType has it, true for every value.
  takesEveryArray_ = typeid(*type) == typeid(qvArrayDataType);
  // Discards the remembered conversion, which belonged to the type held before; findHostConversion
  // sets the count again.
  conversionFound_ = 0;
  replaceable_ = arrayType && !arrayType->isPermanent();
  // The counted pointer keeps the raw cachedType_ valid. The move empties `found`, which is why
  // `type` was taken out first.
  typePtr_ = std::move(found);
  return type;
}

ZELDataTypePtr PropertyType::find(char const* property) const {
  if (typeName_.isNULL()) {
    raiseMessageError("VELKOR:class:MissingType", Message::ERR_ZELO_MISSING_TYPE, property);
  }
  // The search goes from the property's own package to the registered types, and only then loads a
  // class. A package that is not found is passed over.
  if (ZELPackage* const package =
          typePackage_.isNULL() ? nullptr : ZELPackage::getPackage(typePackage_)) {
    if (ZELDataTypePtr type = package->getType(typeName_); !type.isNULL()) return type;
  }
  if (ZELDataTypePtr type(typeName_); !type.isNULL()) return type;

  // Loading a class registers its types.
  if (!ZELClass::getClass(classOfType(typeName_))) raise(InvalidTypeMsgException(typeName_));
  // The class loaded but may not have registered this very name, so the result can still be null.
  return ZELDataTypePtr(typeName_);
}

ZELValue PropertyType::readSlot(std::byte const* slot) const {
  switch (storageKind_) {
    case StorageKind::Bool:
      // Loaded as a byte, since a bool with a bit pattern other than 0 or 1 is undefined; any
      // nonzero byte reads as true.
      return load<std::uint8_t>(slot) != 0;
    case StorageKind::Int8:
      return load<std::int8_t>(slot);
    case StorageKind::Int16:
      return load<std::int16_t>(slot);
    case StorageKind::Int32:
      return load<std::int32_t>(slot);
    case StorageKind::Float:
      return load<float>(slot);
    case StorageKind::Int64:
    case StorageKind::Double:
    case StorageKind::Pointer:
      // These three fill all eight bytes, so the bits are taken over unchanged: a double is not
      // converted to an integer.
      return load<std::uint64_t>(slot);
  }
  return {};
}

ZELValue PropertyType::copyForSlot(ZELValue value) const {
  return storageKind_ == StorageKind::Pointer ? cachedType_->copyInternal(value) : value;
}

void PropertyType::storeInSlot(std::byte* slot, ZELValue copy) const {
  switch (storageKind_) {
    case StorageKind::Bool:
      return store(slot, copy.as<bool>());
    case StorageKind::Int8:
      return store(slot, copy.as<std::int8_t>());
    case StorageKind::Int16:
      return store(slot, copy.as<std::int16_t>());
    case StorageKind::Int32:
      return store(slot, copy.as<std::int32_t>());
    case StorageKind::Float:
      return store(slot, copy.as<float>());
    case StorageKind::Int64:
    case StorageKind::Double:
      return store(slot, copy.as<std::uint64_t>());
    case StorageKind::Pointer: {
      // Store before releasing: the old value may hold an object whose delete method reads this.
      void* const old = load<void*>(slot);
      store(slot, *copy);
      if (!old) return;
      // Plain arrays are destroyed directly, without going through the data type.
      isPlainArray(old) ? qvDestroyArray(static_cast<qvArray*>(old))
                        : cachedType_->destroyInternal(old);
    }
  }
}

void PropertyType::destroyStoredValue(std::byte* slot) const noexcept {
  // Without a type nothing was stored through this object, and only pointer kinds own anything.
  if (!cachedType_ || storageKind_ != StorageKind::Pointer) return;
  void* const value = load<void*>(slot);
  if (!value) return;

  // Cleared first, so code that the release runs finds null here, and a second call does nothing.
  store<void*>(slot, nullptr);
  release(value);
}

ZELTypeConversion* PropertyType::findHostConversion() const {
  conversion_ = hostConversionOf(typePtr_);
  conversionTakesArraysAsGiven_ = takesEveryArray_ && conversion_ && copiesArraysOnly(*conversion_);
  // Records the repository state for which the answer holds. A null conversion is remembered too.
  conversionFound_ = typeRepositoryChanges();
  return conversion_;
}

bool PropertyType::isPlainArray(ZELValue value) const {
  // holdsArrays_ must be tested first: for other types the word is not an array pointer and must
  // not be inspected as one.
  return holdsArrays_ && zeloIsPlainArray(value.as<qvArray const*>());
}

void PropertyType::release(ZELValue value) const noexcept {
  if (isPlainArray(value)) return qvDestroyArray(value.as<qvArray*>());
  // The function is noexcept, so an exception that got out would end the process.
  try {
    LanguageCallGuard const guard;
    cachedType_->destroyInternal(value);
  } catch (std::exception const&) {
    // Whatever else is being torn down must go all the same.
  }
}

}  // namespace zelo
