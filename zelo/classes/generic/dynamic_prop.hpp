#pragma once

#include <optional>
#include <vector>

#include <zelo/classes/generic/generic_prop.hpp>

namespace zelo {

/// A property of one object. It keeps the value itself, and may have get and set methods.
class ZELGenericDynamicPropI final : public ZELGenericPropI {
 public:
  /// A blank info, without a type, for loading to fill in.
  ZELGenericDynamicPropI();
  /// Starts with the type's default value, so the type must exist.
  ZELGenericDynamicPropI(ZELString name, ZELNameID typeName, ZELNameID typePackage = {});
  /// Leaves its owning object, unless that is being destroyed.
  ~ZELGenericDynamicPropI() override;

  /// Raises VELKOR:class:InvalidHandle if the get method deletes the property.
  ZELValue getValue(ZELInterface* object) override;
  void setValue(ZELInterface* object, ZELValue value) override;
  void releaseValue(ZELInterface* object, ZELValue value) override;

  /// These two ignore `object`.
  ZELValue getStoredValue(ZELInterface* object) override { return peekStoredValue(object); }
  void setStoredValue(ZELInterface* object, ZELValue value) override;
  bool storesDefaultWithoutCode() const override { return false; }

  /// Takes no reference. Whoever removes the property from the object resets this to null.
  void setOwningObject(ZELInterface* object) { owningObject_ = object; }

  using ZELGenericPropI::setName;
  /// A value of another type is released.
  void setTypeName(ZELNameID typeName);

 private:
  ZELValue peekStoredValue(ZELInterface*) const override {
    return dynamicValue_.value_or(ZELValue());
  }
  /// The value stays here whatever the attributes become later: Dependent and Constant only
  /// change the ways to it, and an unseen value would keep a cycle through it alive.
  bool holdsObjectValue() const override { return true; }
  void releaseAllValues() noexcept;

  std::optional<ZELValue> dynamicValue_;
  /// What the get method made for readers that have not handed it back yet.
  std::vector<ZELValue> loans_;
  ZELInterface* owningObject_ = nullptr;
};

}  // namespace zelo
