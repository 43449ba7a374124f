#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include <boost/core/noncopyable.hpp>

#include <zelo/classes/generic/described.hpp>
#include <zelo/classes/generic/generic_class.hpp>
#include <zelo/classes/generic/property_type.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/generic.hpp>

namespace zelo {

/// A property whose value lies in a slot of the data block that its generic class keeps in each
/// object or, if it is static, in the info itself. The infos of dynamic properties and of
/// class-definition files derive from it.
class ZELGenericPropI : public Described<ZELGenericProp>, boost::noncopyable {
 public:
  ZELGenericPropI(ZELString name, ZELNameID typeName, ZELNameID typePackage = {});
  ~ZELGenericPropI() override;

  ZELValue getFactoryDefault() override { return factoryDefault_.value_or(ZELValue()); }
  /// Raises VELKOR:class:InvalidType and VELKOR:class:MissingType, as does all that needs the type.
  ZELDataTypePtr getDataType() const override;
  MemberAccess getMemberGetAccess() const override { return getAccess_; }
  MemberAccess getMemberSetAccess() const override { return setAccess_; }
  bool isSealed() const override { return sealed_; }
  bool isInitAllowed() const final { return initAllowed_; }
  bool isDefaultAllowed() const override { return defaultAllowed_; }
  bool isResetAllowed() const override { return resetAllowed_; }
  bool isAbstract() const override { return abstract_; }
  bool isTransient() const override { return transient_; }
  bool isCopyAllowed() const override { return copyAllowed_ && !static_ && !dependent_; }
  bool isListenerGetAllowed() const override { return listenerGetAllowed_; }
  bool isListenerSetAllowed() const override { return listenerSetAllowed_; }
  bool isInspectAllowed() const override { return inspectAllowed_; }
  bool isAbortSet() const override { return abortSet_; }
  bool isVisible() const override { return visible_; }
  bool isStatic() const final { return static_; }
  bool isDependent() const final { return dependent_; }
  bool isGrandfathered() const override { return grandfathered_; }

  /// A static property that was never written takes its factory default first. Raises
  /// VELKOR:class:InvalidProperty for an object that has no place for the value (see
  /// readStoredValue).
  ZELValue getValue(ZELInterface* object) override;
  /// Gives a static property that allows it its first value, as getValue would, but runs no get
  /// method: the class does this while it is set up, when nothing has asked for the value yet.
  virtual void initStaticValue();
  void setValue(ZELInterface* object, ZELValue value) override { writeStoredValue(object, value); }
  void releaseValue(ZELInterface*, ZELValue) override {}
  bool canContainInterfaces() const override;
  Enumeration<ZELInterface*> getInterfaces(ZELClient const* client, ZELInterface* object) override;
  Enumeration<qvArray*> getVKArrays(ZELClient const* client, ZELInterface* object) override;

  void setFactoryDefault(ZELValue value) override;
  void setMemberGetAccess(MemberAccess access) override { getAccess_ = access; }
  void setMemberSetAccess(MemberAccess access) override { setAccess_ = access; }
  void setSealed(bool sealed) override { sealed_ = sealed; }
  void setInitAllowed(bool allowed) override { initAllowed_ = allowed; }
  void setDefaultAllowed(bool allowed) override { defaultAllowed_ = allowed; }
  void setResetAllowed(bool allowed) override { resetAllowed_ = allowed; }
  void setAbstract(bool abstract) override { abstract_ = abstract; }
  void setTransient(bool transient) override { transient_ = transient; }
  void setCopyAllowed(bool allowed) override { copyAllowed_ = allowed; }
  void setListenerGetAllowed(bool allowed) override { listenerGetAllowed_ = allowed; }
  void setListenerSetAllowed(bool allowed) override { listenerSetAllowed_ = allowed; }
  void setInspectAllowed(bool allowed) override { inspectAllowed_ = allowed; }
  void setAbortSet(bool abortSet) override { abortSet_ = abortSet; }
  void setVisible(bool visible) override { visible_ = visible; }
  void setDependent(bool dependent) override {
    dependent_ = dependent;
    inEveryBlock_ = false;
  }
  void setStatic(bool isStatic) override {
    static_ = isStatic;
    inEveryBlock_ = false;
  }
  void setGrandfathered(bool grandfathered) override { grandfathered_ = grandfathered; }

  /// For infos that compute their values; see ZELGenericClassI::releaseMemberValues.
  virtual void releaseValues() {}
  virtual void resetAccessMethods() {}

  /// The handles of the get and set method, which stay the info's own; null for none.
  virtual qvArray* getGetMethod() { return getMethod_.get(); }
  virtual qvArray* getSetMethod() { return setMethod_.get(); }
  /// These keep a copy of `handle`; null removes the method.
  void setGetMethod(qvArray const* handle);
  void setSetMethod(qvArray const* handle);

  /// The value itself, without get method or event; it stays the object's. The zero word for a
  /// dependent property, and for an object that has no slot for this one.
  virtual ZELValue getStoredValue(ZELInterface* object) {
    return storedValue<NoSlot::Tolerated>(object);
  }
  /// Stores a copy of `value`, without set method or event, wherever there is a place for it.
  virtual void setStoredValue(ZELInterface* object, ZELValue value) {
    store<NoSlot::Tolerated>(object, value);
  }
  /// setStoredValue of a property of a class in two halves, for a caller that must tell the copy
  /// from the store. The first makes the copy of `value` that the property is to hold, which runs
  /// only the type's conversion; the second stores that copy, or releases it where there is no
  /// place for it, and releases what the object held, which can run any code. What the first makes
  /// is the second's to take. Neither does anything for a dependent property.
  ZELValue copyForStore(ZELValue value) const;
  void storeCopy(ZELInterface* object, ZELValue copy);
  /// Whether setValue is writeStoredValue, running no code of the info's own: then a writer that
  /// holds a value in the form that the property keeps, which nothing else holds, may hand it over
  /// with writeStoredCopy. Only infos that say so: a derived one may set its values otherwise.
  virtual bool setsStoredValue() { return false; }
  /// writeStoredValue of `copy` itself, which is in the form that copyForStore makes and is the
  /// property's to take. Raises as writeStoredValue does, and then releases it.
  void writeStoredCopy(ZELInterface* object, ZELValue copy);
  /// The same for a read and a write that a caller asked for, which must not pass for done where
  /// nothing is kept: an object with a class and no slot for the property raises
  /// VELKOR:class:InvalidProperty. That is an object of a class that does not have the property,
  /// which native code can hand over, or one whose data were laid out before its class gained the
  /// property. An object that has left its class reads the zero word and keeps nothing.
  ZELValue readStoredValue(ZELInterface* object) { return storedValue<NoSlot::Refused>(object); }
  void writeStoredValue(ZELInterface* object, ZELValue value) {
    store<NoSlot::Refused>(object, value);
  }

  /// Whether storing the factory default in an object runs no code: the default is at hand, and
  /// lies in the object's slot as the bits of a current type. Then nothing can change meanwhile.
  virtual bool storesDefaultWithoutCode() const {
    return !dependent_ && !static_ && type_->storesBits();
  }
  /// Stores the factory default in `object`, when storesDefaultWithoutCode.
  void storeDefaultPlainly(ZELInterface* object) {
    if (std::byte* const slot = slotIn(object))
      type_->writeSlot(slot, factoryDefault_.value_or(ZELValue()));
  }

  /// getDataType without the counted pointer. Never null.
  ZELDataType& resolvedType() const {
    return type_->isCurrent() ? *type_->heldType() : lookUpType();
  }
  ZELNameID const& getTypeName() const { return type_->name(); }
  bool isTypeAny() const { return type_->isAny(); }
  /// hostConversionOf(getDataType()), where that is not null. The answer is kept until the type or
  /// the repository changes.
  ZELTypeConversion* hostConversion() const { return type_->hostConversion(); }
  /// See PropertyType::takesArraysAsGiven.
  bool takesArraysAsGiven() const { return type_->takesArraysAsGiven(); }

  /// The class whose data block has the slot; the null name until that class is populated.
  ZELNameID const& getDefiningClass() const { return definingClass_; }
  /// Where the slot lies in that block.
  std::size_t getOffset() const { return offset_; }
  /// The word of a static property, for the host's compiler. It lasts as long as the info.
  ZELValue* getStaticValueAddress() { return &staticValue_; }

 protected:
  /// Releases the factory default, the static value and both handles.
  void releaseHeldValues() noexcept;
  /// The same without the handles.
  void releaseTypedValues() noexcept;

  /// The handles as they are, whatever a derived info does on getGetMethod and getSetMethod.
  qvArray* heldGetMethod() const { return getMethod_.get(); }
  qvArray* heldSetMethod() const { return setMethod_.get(); }

  /// Whether `handle` is a function, and not the one that is running: an access method that uses
  /// its own property reaches the stored value.
  static bool isCallable(qvArray const* handle);

  std::shared_ptr<PropertyType> const& propertyType() const { return type_; }
  /// Forgets the type, and with it the factory default and the static value.
  void replaceType(ZELNameID typeName);

 private:
  friend class ZELGenericClassI;

  enum class NoSlot { Tolerated, Refused };

  template <NoSlot kNoSlot>
  ZELValue storedValue(ZELInterface* object);
  template <NoSlot kNoSlot>
  void store(ZELInterface* object, ZELValue value);
  /// The same for a property whose value does not lie where every block of the class has it.
  template <NoSlot kNoSlot>
  [[gnu::noinline]] ZELValue storedValueElsewhere(ZELInterface* object);
  template <NoSlot kNoSlot>
  [[gnu::noinline]] void storeElsewhere(ZELInterface* object, ZELValue value);
  /// The stored value by the type that is held, without looking for a newer one.
  virtual ZELValue peekStoredValue(ZELInterface* object) const;
  /// Whether the object's value of this property is kept here, so that the cycle walk must see
  /// what it holds. A dependent property of a class has no slot, and a static one is the class's.
  virtual bool holdsObjectValue() const { return !dependent_ && !static_; }
  /// The object's data answer only to the classes that it is of.
  std::byte* blockIn(ZELInterface* object) const {
    if (!object || definingClass_.isNULL()) return nullptr;
    return static_cast<std::byte*>(object->getInstanceData(definingClass_));
  }
  /// A block laid out before the class gained this property ends before its slot.
  std::byte* slotIn(ZELInterface* object) const {
    std::byte* const block = blockIn(object);
    if (!block) return nullptr;
    if (addedLater_) [[unlikely]]
      return ZELGenericClassI::blockHolds(*object, block, offset_) ? block + offset_ : nullptr;
    return block + offset_;
  }
  /// With kInEveryBlock, for a property whose slot every block of the class has, which has its
  /// defining class.
  template <NoSlot kNoSlot, bool kInEveryBlock = false>
  std::byte* slotIn(ZELInterface* object) const {
    std::byte* slot = nullptr;
    if constexpr (kInEveryBlock) {
      if (object) {
        if (auto* const block = static_cast<std::byte*>(object->getInstanceData(definingClass_)))
          slot = block + offset_;
      }
    } else {
      slot = slotIn(object);
    }
    if (kNoSlot == NoSlot::Refused && !slot && object) [[unlikely]]
      refuseObjectWithoutSlot(*object);
    return slot;
  }
  void writeInto(ZELInterface& object, std::byte* slot, ZELValue value) {
    if (type_->storesPointers()) [[unlikely]]
      return writeNoted(object, slot, value);
    type_->writeSlot(slot, value);
  }
  /// A write that the cycle walk must hear of.
  [[gnu::noinline]] void writeNoted(ZELInterface& object, std::byte* slot, ZELValue value);
  [[gnu::cold]] void refuseObjectWithoutSlot(ZELInterface const& object) const;
  /// resolvedType when the type has to be looked up.
  ZELDataType& lookUpType() const;

  // Shared with the class info, since an object that the class itself holds can outlive this.
  std::shared_ptr<PropertyType> type_;
  ZELNameID definingClass_;
  std::size_t offset_ = 0;
  std::optional<ZELValue> factoryDefault_;
  ZELValue staticValue_;
  QvArrayHolder getMethod_;
  QvArrayHolder setMethod_;
  MemberAccess getAccess_ = MemberAccess::Public;
  MemberAccess setAccess_ = MemberAccess::Public;
  bool hasStaticValue_ = false;
  bool sealed_ = false;
  bool initAllowed_ = true;
  bool defaultAllowed_ = true;
  bool resetAllowed_ = false;
  bool abstract_ = false;
  bool transient_ = false;
  bool copyAllowed_ = true;
  bool listenerGetAllowed_ = false;
  bool listenerSetAllowed_ = false;
  bool inspectAllowed_ = true;
  bool abortSet_ = false;
  bool visible_ = true;
  bool static_ = false;
  bool dependent_ = false;
  bool grandfathered_ = false;
  /// The slot was added to a block that objects may already have without it.
  bool addedLater_ = false;
  /// The value lies in the block at a place that every block of the class has: the property was
  /// laid out with the class, and has stayed neither static nor dependent since. The read and the
  /// write then ask nothing else.
  bool inEveryBlock_ = false;
};

}  // namespace zelo
