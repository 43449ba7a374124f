#pragma once

#include <optional>

#include <zelo/core/array_holder.hpp>
#include <zelo/types/conversions.hpp>
#include <zelo/types/registration.hpp>

namespace zelo {

/// How many dimensions the values of a type must have; none for any shape.
using Dimensionality = std::optional<int>;

inline constexpr int kScalarShape = 0;
inline constexpr int kVectorShape = 1;
inline constexpr int kMatrixShape = 2;

/// A type whose values are host arrays. Null is a value too, and reads as [].
class ZELArrayDataType : public ZELDataType, public ArrayType, public CompareEqualNans {
 public:
  char const* getStorageTypeName() const override { return "qvArray *"; }
  char const* getName() const override { return name_; }
  StorageKind getStorageKind() const override { return StorageKind::Pointer; }
  char const* getCategoryName() const override { return "Fundamental"; }
  int getNumberOfBits() const override { return 0; }
  bool isVELKORArrayType() const override { return true; }

  /// These ask the language's "isequal" and "isequalwithequalnans". An error means unequal.
  bool isEqual(ZELValue a, ZELValue b) const override;
  bool isEqualWithEqualNans(ZELValue a, ZELValue b) const override;
  int compare(ZELValue a, ZELValue b) const override { return isEqual(a, b) ? 0 : kUnordered; }

  std::size_t getSizeInBytes(ZELValue value) const override;
  ZELValue copy(ZELValue value) const override;
  ZELValue copyInternal(ZELValue value) const override;
  void destroy(ZELValue value) const override;
  void destroyInternal(ZELValue value) const override;
  Enumeration<ZELInterface*> getInterfaces(ZELValue value) const override;

  int getNumberOfNonSingletonDimensions(qvArray const* value) const override;
  bool isDimensionFixed() const override { return dimensionality_.has_value(); }
  int getRequiredDimensionality() const override { return dimensionality_.value_or(0); }
  ZELNameID getElementClassName() const override { return {}; }

  /// Whether the type lasts as long as the process. A class's types are replaced with the class.
  virtual bool isPermanent() const { return true; }

 protected:
  ZELArrayDataType(ZELString name, Dimensionality dimensionality)
      : name_(std::move(name)), dimensionality_(dimensionality) {}

 private:
  ZELString name_;
  Dimensionality dimensionality_;
};

/// "any": every array. It keeps isValueValid as ZELDataType has it, on which a property's write
/// relies to store arrays unchecked (PropertyType::takesArraysAsGiven).
class qvArrayDataType final : public ZELArrayDataType {
 public:
  qvArrayDataType() : ZELArrayDataType("any", std::nullopt) {}

  bool canContainInterfaces() const override { return true; }
};

/// The arrays of one class, and perhaps of one shape. It registers its own converter.
class TypedAndDimensionedArrayType final : public ZELArrayDataType {
 public:
  /// A global type for one of the host's classes.
  TypedAndDimensionedArrayType(ZELString const& name, Dimensionality dimensionality,
                               qvClassID classID)
      : TypedAndDimensionedArrayType(name, dimensionality, classID, {}, name) {}
  /// A type for the objects of `objectClass`, with `classID` kQvNone.
  TypedAndDimensionedArrayType(ZELString name, Dimensionality dimensionality, qvClassID classID,
                               ZELNameID objectClass, ZELNameID qualifiedName);

  /// Null for a type of any shape, and for a scalar object.
  ZELValue getDefaultValue() const override;
  bool isValueValid(ZELValue value, ZELMsgException& refusal) const override;
  bool canContainInterfaces() const override {
    return classID_ < kQvLogical || classID_ > kQvUint64;
  }
  ZELNameID getElementClassName() const override { return elementClassName(); }
  bool isPermanent() const override { return objectClass_.isNULL(); }

  /// The null name for one of the host's classes.
  ZELNameID const& objectClass() const { return objectClass_; }

 private:
  char const* elementClassName() const;
  bool holdsElementClass(qvArray const* array) const;
  qvArray* makeDefaultValue() const;

  ZELNameID qualifiedName_;
  qvClassID classID_;
  ZELNameID objectClass_;
  mutable QvArrayHolder defaultValue_;
  AnyMC conversion_;
  ConversionRegistration registration_;
};

}  // namespace zelo
