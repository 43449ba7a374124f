#pragma once

#include <cstdint>

#include <zelo/core/data_type.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Describes one property and reaches its value. Once added to a class it belongs to its
/// meta.property object. Texts that it returns are its own; null means none.
class ZELO_API ZELPropInfo {
 public:
  virtual ~ZELPropInfo() = default;

  virtual char const* getName() const = 0;
  virtual char const* getDescription() const { return nullptr; }
  virtual char const* getDetailedDescription() const { return nullptr; }
  /// The initial value, which stays the info's own.
  virtual ZELValue getFactoryDefault() = 0;
  virtual ZELDataTypePtr getDataType() const = 0;
  virtual MemberAccess getMemberGetAccess() const = 0;
  virtual MemberAccess getMemberSetAccess() const = 0;

  virtual bool isSealed() const = 0;
  /// The attribute HasDefault: new objects start with the factory default.
  virtual bool isInitAllowed() const = 0;
  virtual bool isDefaultAllowed() const = 0;
  virtual bool isResetAllowed() const = 0;
  virtual bool isAbstract() const = 0;
  virtual bool isTransient() const = 0;
  virtual bool isCopyAllowed() const = 0;
  /// The attribute GetObservable.
  virtual bool isListenerGetAllowed() const = 0;
  /// The attribute SetObservable.
  virtual bool isListenerSetAllowed() const = 0;
  virtual bool isInspectAllowed() const = 0;
  virtual bool isAbortSet() const = 0;
  /// The opposite of the attribute Hidden.
  virtual bool isVisible() const = 0;
  /// The attribute Constant.
  virtual bool isStatic() const = 0;
  virtual bool isDependent() const = 0;
  virtual bool isGrandfathered() const = 0;
  /// The property that stands for this one in objects saved by `version`: by default this one. It
  /// is not the caller's.
  virtual ZELPropInfo* getGrandfatheredProp(double version);

  /// The value in `object`, on loan until releaseValue. These three test no access and fire no
  /// event; the operations of ZELInterface do. They pass on what get and set methods raise.
  virtual ZELValue getValue(ZELInterface* object) = 0;
  /// `value` stays the caller's.
  virtual void setValue(ZELInterface* object, ZELValue value) = 0;
  virtual void releaseValue(ZELInterface* object, ZELValue value) = 0;

  /// Whether objects store, in this property, something that can hold other objects.
  virtual bool canContainInterfaces() const;
  /// Whether the info is deleted with its meta-object.
  virtual bool isDestructible() const { return true; }
  /// The objects, and the host arrays, that `object` holds in this property. They stay its own. A
  /// value that cannot be read holds none.
  virtual Enumeration<ZELInterface*> getInterfaces(ZELClient const* client, ZELInterface* object);
  virtual Enumeration<qvArray*> getVKArrays(ZELClient const* client, ZELInterface* object);
};

/// A property info that lacks only getValue, setValue and releaseValue.
class ZELO_API ZELPropT : public ZELPropInfo, public HostAllocated {
 public:
  /// The attributes, to be combined with `|`.
  enum Flag : std::uint32_t {
    kAbstract = 0x1,
    kInitAllowed = 0x2,
    kDefaultAllowed = 0x4,
    kResetAllowed = 0x8,
    kSealed = 0x10,
    kTransient = 0x20,
    kCopyAllowed = 0x40,
    kListenerGetAllowed = 0x80,
    kListenerSetAllowed = 0x100,
    kInspectAllowed = 0x200,
    kAbortSet = 0x400,
    kVisible = 0x800,
    kStatic = 0x1000,
    kDependent = 0x2000,
    kHoldsNoObjects = 0x4000,

    /// What most built-in properties have.
    kUsualFlags = kDefaultAllowed | kCopyAllowed | kListenerGetAllowed | kListenerSetAllowed |
                  kInspectAllowed | kVisible,
  };

  /// `type` must not be null. The factory default is a copy of the type's, or of `defaultValue`.
  ZELPropT(ZELNameID definingClass, ZELNameID name, ZELDataTypePtr const& type,
           MemberAccess getAccess, MemberAccess setAccess, std::uint32_t flags,
           char const* description);
  ZELPropT(ZELNameID definingClass, ZELNameID name, ZELDataTypePtr const& type,
           ZELValue defaultValue, MemberAccess getAccess, MemberAccess setAccess,
           std::uint32_t flags, char const* description);
  ZELPropT(ZELPropT const&) = delete;
  ZELPropT& operator=(ZELPropT const&) = delete;

  char const* getName() const override { return name_.c_str(); }
  char const* getDescription() const override { return description_; }
  ZELValue getFactoryDefault() override { return factoryDefault_; }
  ZELDataTypePtr getDataType() const override { return factoryDefault_.getType(); }
  MemberAccess getMemberGetAccess() const override { return getAccess_; }
  MemberAccess getMemberSetAccess() const override { return setAccess_; }

  bool isSealed() const override { return has(kSealed); }
  bool isInitAllowed() const override { return has(kInitAllowed); }
  bool isDefaultAllowed() const override { return has(kDefaultAllowed); }
  bool isResetAllowed() const override { return has(kResetAllowed); }
  bool isAbstract() const override { return has(kAbstract); }
  bool isTransient() const override { return has(kTransient); }
  bool isCopyAllowed() const override { return has(kCopyAllowed); }
  bool isListenerGetAllowed() const override { return has(kListenerGetAllowed); }
  bool isListenerSetAllowed() const override { return has(kListenerSetAllowed); }
  bool isInspectAllowed() const override { return has(kInspectAllowed); }
  bool isAbortSet() const override { return has(kAbortSet); }
  bool isVisible() const override { return has(kVisible); }
  bool isStatic() const override { return has(kStatic); }
  bool isDependent() const override { return has(kDependent); }
  bool isGrandfathered() const override { return false; }
  bool canContainInterfaces() const override;

  /// The class whose instance data holds the value.
  ZELNameID const& getDefiningClass() const { return definingClass_; }

 private:
  bool has(Flag flag) const { return (flags_ & flag) != 0; }

  ZELNameID definingClass_;
  ZELNameID name_;
  ZELString description_;
  ZELTypedValue factoryDefault_;
  std::uint32_t flags_;
  MemberAccess getAccess_;
  MemberAccess setAccess_;
};

}  // namespace zelo
