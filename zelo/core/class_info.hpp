#pragma once

#include <zelo/core/data_type.hpp>

namespace zelo {

/// The code behind a class. It is locked while the class has instances, or subclasses from
/// another module.
class ZELO_API ZELModule {
 public:
  virtual ~ZELModule() = default;
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

/// Where a loaded object came from. The library has none to give, and passes null.
class ZELO_API ZELLoadInfo {
 public:
  virtual ~ZELLoadInfo() = default;
  virtual int getMajorVersion() const = 0;
  virtual int getMinorVersion() const = 0;
  virtual char const* getOrigin() const = 0;
};

/// Keeps the links of the objects of a class whose connectivity is Custom.
class ZELO_API ZELCustomConnector {
 public:
  virtual ~ZELCustomConnector() = default;

  virtual ZELInterface* getParent(ZELInterface* node) = 0;
  virtual ZELInterface* getFirstChild(ZELInterface* node) = 0;
  virtual ZELInterface* getLastChild(ZELInterface* node) = 0;
  virtual ZELInterface* getPrevSibling(ZELInterface* node) = 0;
  virtual ZELInterface* getNextSibling(ZELInterface* node) = 0;
  virtual void insertChildAfter(ZELInterface* parent, ZELInterface* child, ZELInterface* after) = 0;
  virtual void disconnectChild(ZELInterface* child) = 0;
  virtual void setPrevSibling(ZELInterface* node, ZELInterface* sibling) = 0;
  virtual void setNextSibling(ZELInterface* node, ZELInterface* sibling) = 0;
  virtual void setParent(ZELInterface* node, ZELInterface* parent) = 0;

  /// Tells `child`, of whatever connectivity, who its parent is. Defined in zelo/objects.
  void setChildUp(ZELInterface* child, ZELInterface* parent);
};

/// Describes a class. Once handed to ZELClass::addGlobalClass or to a package it belongs to the
/// class object. Texts that it returns are its own; null means none.
class ZELO_API ZELClassInfo : public HostAllocated {
 public:
  virtual ~ZELClassInfo() = default;

  /// The name without its package.
  virtual char const* getName() const = 0;
  virtual char const* getDescription() const { return nullptr; }
  virtual char const* getDetailedDescription() const { return nullptr; }
  virtual ClassAccess getAccess() const { return ClassAccess::Public; }

  /// Adds the superclasses and members to `cls`. Called once, when the class is first used.
  virtual void populateClass(ZELClass* cls, ZELClient const* client) = 0;
  /// Make and release what this class keeps in an object of its own or of a subclass. The object
  /// holds the data between the two calls.
  virtual void* createInstanceData(ZELInterface* object) = 0;
  virtual void destroyInstanceData(ZELInterface* object, void* data) = 0;
  /// Whether `client` may delete `object`.
  virtual bool isInstanceDestructible(ZELClient const* client, ZELInterface* object) = 0;

  virtual bool isHidden() const { return false; }
  virtual bool isPropertyNameReservedByThisClass(char const* /*name*/) const { return false; }
  virtual bool canOtherClassContainThisClass(ZELNameID const& /*other*/) const { return false; }
  virtual bool canThisClassContainOtherClass(ZELNameID const& /*other*/) const { return false; }
  virtual bool isHandle() const = 0;
  virtual bool isEnumeration() const { return false; }
  /// Who may add and remove children.
  virtual MemberAccess getConnectAccess() const { return MemberAccess::Public; }
  virtual ZELConnectivity getConnectivity() const { return ZELConnectivity::None; }
  /// The connector of a class whose connectivity is Custom. It stays the info's own.
  virtual ZELCustomConnector* getCustomConnector() const { return nullptr; }
  virtual bool areChildrenSaved() const { return true; }
  virtual bool isAbstract() const { return false; }
  virtual bool isSealed() const { return false; }
  virtual bool isPropertyTruncationAllowed() const { return false; }
  virtual bool isConstructedOnLoad() const { return true; }
  virtual bool arePropertiesCaseInsensitive() const { return false; }
  virtual bool isInstanceLeaf() const;
  /// Whether the class object is deleted with its meta.class object.
  virtual bool isDestructible() const { return true; }
  /// A locked class cannot be cleared.
  virtual bool isLocked() const { return true; }

  /// For native callers that miss a member and want the class to add it.
  virtual void attemptToLoadProperty(char const* /*name*/) {}
  virtual void attemptToLoadMethod(char const* /*name*/) {}
  virtual void attemptToLoadEvent(char const* /*name*/) {}

  /// Called last for each object that is loaded.
  virtual void instanceLoaded(ZELInterfacePtr const& /*object*/, ZELLoadInfo const* /*info*/) {}
  /// Answers true to have `value`, which the caller then owns, saved in place of the properties.
  virtual bool customSave(ZELInterfacePtr const& object, ZELValue& value, ZELDataTypePtr& type);
  /// Restores or replaces `object` from what customSave gave. `value` stays the caller's.
  virtual void customLoad(ZELInterfacePtr& object, ZELValue value, ZELDataTypePtr const& type);

  /// The module stays the info's own.
  virtual ZELModule* getModule() const { return nullptr; }
  virtual bool areClassFunctionsAllowed() const { return false; }
};

/// Mixed into the class info of a class that is described by a meta-class of its own.
class ZELO_API ZELUseCustomMetaData {
 public:
  virtual ZELNameID getMetaClassClassID() const { return metaClassClassID(); }
  virtual ~ZELUseCustomMetaData() = default;
};

/// Mixed into the class info of such a meta-class.
class ZELO_API ZELCustomMetaClass {
 public:
  /// The classes of the meta-objects of a described class's members.
  virtual ZELNameID getMetaPropertyClassID() const { return metaPropertyClassID(); }
  virtual ZELNameID getMetaMethodClassID() const { return metaMethodClassID(); }
  virtual ZELNameID getMetaEventClassID() const { return metaEventClassID(); }
  virtual ZELNameID getMetaEnumeratedValueClassID() const { return metaEnumeratedValueClassID(); }

  /// Raises to refuse a class while it is finalised.
  virtual void validateClass(ZELClass* /*cls*/) {}

  /// Every write and read of a property of a described class comes here.
  virtual void customSetPropertyValue(ZELInterfacePtr& object, ZELInterfacePtr& property,
                                      ZELValue value) {
    setPropertyValue(object, property, value);
  }
  virtual ZELValue customGetPropertyValue(ZELInterfacePtr& object, ZELInterfacePtr& property) {
    return getPropertyValue(object, property);
  }

  virtual ~ZELCustomMetaClass() = default;

  /// The ordinary write and read, with their events but no access test. What the read gives is on
  /// loan, as from ZELInterface::getPropertyValue. Defined in zelo/objects.
  void setPropertyValue(ZELInterfacePtr& object, ZELInterfacePtr& property, ZELValue value);
  ZELValue getPropertyValue(ZELInterfacePtr& object, ZELInterfacePtr& property);
};

}  // namespace zelo
