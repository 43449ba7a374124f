#pragma once

// Ready-made infos, for native code that would rather set attributes than derive. Each setter
// changes what the getter of the same name answers, and copies its text. Attributes must be set
// before an info is added to a class. The factories are defined in zelo/classes.

#include <zelo/core/class_info.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/event_info.hpp>
#include <zelo/core/method_info.hpp>
#include <zelo/core/prop_info.hpp>

namespace zelo {

/// A class info whose objects store the values of its generic properties.
class ZELO_API ZELGenericClass : public ZELClassInfo {
 public:
  /// Adds the superclasses and members when the class is first used.
  using PopulateFcn = void (*)(ZELGenericClass* info, ZELClass* cls, ZELClient const* client);

  /// Defines the class `name` at once, and returns its info, which the class owns. Raises
  /// VELKOR:class:NotOnPath if the name has a package that does not exist, and
  /// VELKOR:dispatcher:InvalidObjtagReuse if the class exists already.
  static ZELGenericClass* createNewGenericClass(ZELString const& name, PopulateFcn populate);

  virtual void setDescription(char const* text) = 0;
  virtual void setDetailedDescription(char const* text) = 0;
  virtual void setHidden(bool hidden) = 0;
  virtual void setAbstract(bool abstract) = 0;
  virtual void setSealed(bool sealed) = 0;
  virtual void setConstructedOnLoad(bool constructed) = 0;
  virtual void setConnectAccess(MemberAccess access) = 0;
  virtual void setConnectivity(ZELConnectivity connectivity) = 0;
  virtual void setHandle(bool handle) = 0;
  virtual void setEnumeration(bool enumeration) = 0;
  virtual void setPropertyTruncationAllowed(bool allowed) = 0;
  virtual void setPropertiesCaseInsensitive(bool insensitive) = 0;
  /// Extend the lists behind canThisClassContainOtherClass and canOtherClassContainThisClass.
  virtual void addAllowedChildClass(ZELNameID const& className, bool exactClassOnly) = 0;
  virtual void addAllowedContainerClass(ZELNameID const& className, bool exactClassOnly) = 0;
};

class ZELO_API ZELGenericProp : public ZELPropInfo, public HostAllocated {
 public:
  /// A public property of a generic class, which the caller owns until it is added. `type` is
  /// looked up when it is first needed, also in `typePackage` if that is given.
  static ZELGenericProp* createNewGenericProp(ZELString const& name, ZELNameID const& type,
                                              ZELNameID const& typePackage = {});
  /// A property that holds its value itself, for ZELInterface::addDynamicProperty. The caller
  /// owns it until it is added.
  static ZELGenericProp* createNewDynamicProp(ZELString const& name, ZELNameID const& type,
                                              ZELNameID const& typePackage = {});

  virtual void setDescription(char const* text) = 0;
  virtual void setDetailedDescription(char const* text) = 0;
  /// Copies `value`. Raises VELKOR:class:InvalidType if the property's type does not exist.
  virtual void setFactoryDefault(ZELValue value) = 0;
  virtual void setMemberGetAccess(MemberAccess access) = 0;
  virtual void setMemberSetAccess(MemberAccess access) = 0;
  virtual void setSealed(bool sealed) = 0;
  virtual void setInitAllowed(bool allowed) = 0;
  virtual void setDefaultAllowed(bool allowed) = 0;
  virtual void setResetAllowed(bool allowed) = 0;
  virtual void setAbstract(bool abstract) = 0;
  virtual void setTransient(bool transient) = 0;
  virtual void setCopyAllowed(bool allowed) = 0;
  virtual void setListenerGetAllowed(bool allowed) = 0;
  virtual void setListenerSetAllowed(bool allowed) = 0;
  virtual void setInspectAllowed(bool allowed) = 0;
  virtual void setAbortSet(bool abortSet) = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void setDependent(bool dependent) = 0;
  virtual void setStatic(bool isStatic) = 0;
  virtual void setGrandfathered(bool grandfathered) = 0;
};

class ZELO_API ZELGenericMethod : public ZELMethodInfo {
 public:
  /// A public method that takes `signature` and `body` over. The caller owns it until it is added.
  static ZELGenericMethod* createNewGenericMethod(ZELString const& name,
                                                  ZELMethodSignature* signature,
                                                  ZELMethodImpl* body);

  virtual void setDescription(char const* text) = 0;
  virtual void setDetailedDescription(char const* text) = 0;
  virtual void setMemberAccess(MemberAccess access) = 0;
  virtual void setFirstArgDispatch(bool firstArg) = 0;
  virtual void setStatic(bool isStatic) = 0;
  virtual void setAbstract(bool abstract) = 0;
  virtual void setSealed(bool sealed) = 0;
  virtual void setVisible(bool visible) = 0;
};

class ZELO_API ZELGenericEvent : public ZELEventInfo {
 public:
  /// A public, visible event, which the caller owns until it is added.
  static ZELGenericEvent* createNewGenericEvent(ZELString const& name,
                                                ZELNameID const& eventDataClass);

  virtual void setDescription(char const* text) = 0;
  virtual void setDetailedDescription(char const* text) = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void setNotifyAccess(MemberAccess access) = 0;
  virtual void setListenAccess(MemberAccess access) = 0;
};

class ZELO_API ZELGenericEnum : public ZELEnumInfo, public HostAllocated {
 public:
  /// An enumeration member without a value, which the caller owns until it is added.
  static ZELGenericEnum* createNewGenericEnum(ZELString const& name);

  virtual void setDescription(char const* text) = 0;
  virtual void setDetailedDescription(char const* text) = 0;
  /// Keeps a copy of `value`.
  virtual void setValue(qvArray const* value) = 0;
};

/// There is no generic package: derive from ZELPackageInfo instead.
class ZELO_API ZELGenericPackage : public HostAllocated {
 public:
  using PopulateFcn = void (*)(ZELGenericPackage* info, ZELPackage* package);

  /// Always null.
  static ZELGenericPackage* createNewGenericPackage(ZELString const& name, PopulateFcn populate);

  virtual ~ZELGenericPackage() = default;
  virtual void setDescription(char const* text) = 0;
  virtual void setDetailedDescription(char const* text) = 0;
};

}  // namespace zelo
