// A generic property names its data type, and finds it only when it first needs it: the type may
// be that of a class which is not loaded yet. That class may also be cleared and defined anew, and
// then the name has to be looked up again.

#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include <zelo/core/data_type.hpp>
#include <zelo/core/type_capabilities.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {

/// The bytes that an object's data block has for each stored property.
inline constexpr std::size_t kPropertySlotSize = sizeof(ZELValue);

/// The data type of a generic property, and how its values lie in an object's data block.
class PropertyType {
 public:
  PropertyType(ZELNameID typeName, ZELNameID typePackage);

  ZELNameID const& name() const { return typeName_; }
  bool isAny() const { return typeIsAny_; }

  /// The type that now goes by the name; a class of that name is loaded for it. Null if there is
  /// such a class but no such type. Raises VELKOR:class:InvalidType if there is neither, and
  /// VELKOR:class:MissingType, which names `property`, if the type has no name.
  ZELDataType* resolvedType(char const* property) {
    return isCurrent() ? cachedType_ : lookUp(property);
  }
  /// Whether the type that was found last still goes by the name, so that resolvedType would give
  /// it without a look-up.
  bool isCurrent() const { return cachedType_ && !(replaceable_ && isWithdrawn()); }
  /// Whether a value of the current type lies in the slot as its bits, so that storing it runs no
  /// code of the type's.
  bool storesBits() const { return isCurrent() && storageKind_ != StorageKind::Pointer; }
  /// Whether writeSlot stores a pointer, to a value that may hold objects.
  bool storesPointers() const { return storageKind_ == StorageKind::Pointer; }

  /// The type that was found last, even if it has been withdrawn since; null if none ever was.
  /// Every value that the property holds can be released through it.
  ZELDataType* heldType() const { return cachedType_; }
  ZELDataTypePtr const& heldPointer() const { return typePtr_; }

  /// hostConversionOf(heldPointer()), which a type must be held for. The answer is kept until the
  /// type or the repository changes: a write asks each time.
  ZELTypeConversion* hostConversion() const {
    return conversionFound_ == typeRepositoryChanges() ? conversion_ : findHostConversion();
  }
  /// Whether a write may store a host array just as it is given: the current type is "any", which
  /// takes every array without a check, and its host converter only copies. Then nothing of the
  /// type's or the converter's runs before the property stores its own copy, and the write needs
  /// no hold on the type, which lasts as long as the process. Kept with the converter.
  bool takesArraysAsGiven() const {
    return isCurrent() && hostConversion() && conversionTakesArraysAsGiven_;
  }

  /// Releases a value that was stored through the held type. Errors of the type are dropped.
  void release(ZELValue value) const noexcept;

  /// The value read stays the slot's.
  ZELValue readSlot(std::byte const* slot) const;
  /// Stores a copy of `value`; a type must be held.
  void writeSlot(std::byte* slot, ZELValue value) const { storeInSlot(slot, copyForSlot(value)); }
  /// writeSlot in two halves. The first makes what the slot is to hold: for a pointer, the held
  /// type's own copy of `value`, which runs the type's conversion; for bits, `value` itself.
  ZELValue copyForSlot(ZELValue value) const;
  /// The second stores that, and releases what the slot held, which can run any code.
  void storeInSlot(std::byte* slot, ZELValue copy) const;
  /// Empties the slot, and releases what it held.
  void destroyStoredValue(std::byte* slot) const noexcept;

 private:
  bool isWithdrawn() const { return typePtr_.getInterface()->getParent().isNULL(); }
  /// Whether `value`, of the held type, is a plain array: releasing one runs no code of the type's
  /// or of anyone else's, and needs neither the type nor contexts of its own.
  bool isPlainArray(ZELValue value) const;
  ZELDataType* lookUp(char const* property);
  ZELTypeConversion* findHostConversion() const;
  ZELDataTypePtr find(char const* property) const;

  ZELNameID typeName_;
  ZELNameID typePackage_;
  ZELDataTypePtr typePtr_;
  ZELDataType* cachedType_ = nullptr;
  StorageKind storageKind_ = StorageKind::Pointer;
  bool typeIsAny_;
  bool replaceable_ = false;
  bool holdsArrays_ = false;      ///< The held type is one of host arrays.
  bool takesEveryArray_ = false;  ///< The held type is "any", which checks no value.
  mutable ZELTypeConversion* conversion_ = nullptr;
  /// typeRepositoryChanges() when `conversion_` was found; none is 0.
  mutable std::uint64_t conversionFound_ = 0;
  /// takesEveryArray_, and `conversion_` only copies.
  mutable bool conversionTakesArraysAsGiven_ = false;
};

}  // namespace zelo
