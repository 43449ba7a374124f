#pragma once

// An object, and the counted pointer to it.
//
// References come in two kinds. External ones are held by the host's arrays and by native code.
// Internal ones are held by other objects; counting them apart is what lets a group of objects
// that only refer to each other be found and freed. Dropping either kind can destroy the object,
// and so run listeners and delete methods, whose errors never leave the release.

#include <cstdint>
#include <utility>

#include <zelo/core/fwd.hpp>
#include <zelo/core/memory.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/core/value.hpp>

namespace zelo {

enum class ZELReferenceType : std::uintptr_t { External = 0, Internal = 1 };

/// Holds one reference to an object. One word: the object's address, with the kind of reference
/// in its lowest bit. A copy holds the same kind as its source.
class ZELO_API ZELInterfacePtr : public HostAllocated {
 public:
  ZELInterfacePtr() = default;
  ZELInterfacePtr(ZELInterface* object,
                  ZELReferenceType type = ZELReferenceType::External) noexcept;
  ZELInterfacePtr(ZELInterfacePtr const& other, ZELReferenceType type) noexcept
      : ZELInterfacePtr(other.get(), type) {}

  ZELInterfacePtr(ZELInterfacePtr const& other) noexcept
      : ZELInterfacePtr(other.get(), other.getReferenceType()) {}
  ZELInterfacePtr(ZELInterfacePtr&& other) noexcept : word_(std::exchange(other.word_, 0)) {}
  /// Holds the new object before it lets go of the old one.
  ZELInterfacePtr& operator=(ZELInterfacePtr other) noexcept {
    ZELInterfacePtr const old = std::move(*this);
    word_ = std::exchange(other.word_, 0);
    return *this;
  }
  ~ZELInterfacePtr() { release(); }

  /// Drops the reference and becomes null.
  void release() noexcept;

  ZELReferenceType getReferenceType() const noexcept { return ZELReferenceType{word_ & kTypeBit}; }
  /// Turns the reference into one of the other kind.
  void setReferenceType(ZELReferenceType type) noexcept;

  ZELInterface* get() const noexcept { return reinterpret_cast<ZELInterface*>(word_ & ~kTypeBit); }
  ZELInterface* operator->() const noexcept { return get(); }
  ZELInterface& operator*() const noexcept { return *get(); }
  /// Pointers compare through this, so by their objects alone.
  operator ZELInterface*() const noexcept { return get(); }
  bool isNULL() const noexcept { return word_ == 0; }

 private:
  static constexpr std::uintptr_t kTypeBit = 1;

  std::uintptr_t word_ = 0;
};

static_assert(sizeof(ZELInterfacePtr) == sizeof(void*), "It is the element of an object array.");

/// An instance of a class. Only the library implements this; ZELClass makes the instances.
class ZELO_API ZELInterface {
 public:
  virtual ~ZELInterface() = default;

  /// The object's links; null where it has none. A link holds no reference: an object in a tree
  /// lives as long as one of its ancestors is referenced from outside.
  virtual ZELInterfacePtr getParent() const = 0;
  virtual ZELInterfacePtr getChild() const = 0;
  virtual ZELInterfacePtr getFirstChild() const = 0;
  virtual ZELInterfacePtr getLastChild() const = 0;
  virtual ZELInterfacePtr getPrevSibling() const = 0;
  virtual ZELInterfacePtr getNextSibling() const = 0;

  /// The same links, followed further past objects that are not effective nodes. The flag is
  /// passed on by the tree iterators and means nothing to the library's objects.
  virtual ZELInterfacePtr getEffectiveParent(bool flag) const = 0;
  virtual ZELInterfacePtr getEffectiveChild(bool flag) const = 0;
  virtual ZELInterfacePtr getEffectiveFirstChild(bool flag) const = 0;
  virtual ZELInterfacePtr getEffectiveLastChild(bool flag) const = 0;
  virtual ZELInterfacePtr getEffectivePrevSibling(bool flag) const = 0;
  virtual ZELInterfacePtr getEffectiveNextSibling(bool flag) const = 0;

  virtual bool isHandle() const = 0;
  /// Whether ZELClass::addInstance has given the object its native data.
  virtual bool isInstanceDataCreated() const = 0;
  /// True from the end of construction to the end of destruction.
  virtual bool isValid() const = 0;
  /// True from the start of destruction on.
  virtual bool isBeingDestroyed() const = 0;
  virtual bool isDestroyed() const = 0;
  virtual bool isEffectiveNode() const = 0;

  /// Sets a mark that means nothing to the library. Raises EInterfaceLocked if it is set already.
  virtual void lock() = 0;
  virtual bool isLocked() const = 0;
  virtual void unlock() = 0;

  /// Make `child` a child of this object, taking it from its former parent: as the last one, after
  /// `after` (first, if that is null) or before `before` (last, if that is null). Do nothing for a
  /// client without connect access. Raise EConnectionRefusedByParent where the object can have no
  /// children, `child` can have no parent, or it is this object or one of its ancestors.
  virtual void addChild(ZELClient const* client, ZELInterfacePtr const& child) = 0;
  virtual void insertChildAfter(ZELClient const* client, ZELInterfacePtr const& child,
                                ZELInterfacePtr const& after) = 0;
  virtual void insertChildBefore(ZELClient const* client, ZELInterfacePtr const& child,
                                 ZELInterfacePtr const& before) = 0;
  /// Does nothing for a client without connect access. Raises ENotChild.
  virtual void removeChild(ZELClient const* client, ZELInterfacePtr const& child) = 0;

  /// The value of `property`, a meta.property, as `client` may see it. It stays the property's
  /// own: hand it back with releasePropertyValue, which is also when PostGet fires. Raises
  /// VELKOR:class:GetProhibited, VELKOR:class:InvalidHandle if the object is being destroyed or
  /// `property` stands for nothing, and whatever the property's get method raises.
  virtual ZELValue getPropertyValue(ZELClient const* client, ZELInterfacePtr const& property) = 0;
  /// Stores a copy of `value`, which must be of the property's type and stays the caller's. Fires
  /// PreSet and PostSet where the property allows it. Raises VELKOR:class:SetProhibited,
  /// VELKOR:class:InvalidHandle as getPropertyValue does, and whatever the set method raises.
  virtual void setPropertyValue(ZELClient const* client, ZELInterfacePtr const& property,
                                ZELValue value) = 0;
  virtual void releasePropertyValue(ZELClient const* client, ZELInterfacePtr const& property,
                                    ZELValue value) = 0;

  /// Runs the listeners that this object keeps for `event` of the data's source, newest first.
  /// Their errors are dropped. `data` stays the caller's; without it they get the plain event data
  /// of `event` with this object as its source.
  virtual void notify(ZELClient const* client, ZELNameID const& event, ZELEventData* data) = 0;
  /// Fire one of the four property events for the property of that name.
  virtual void notifyPreSet(ZELNameID const& property) = 0;
  virtual void notifyPostSet(ZELNameID const& property) = 0;
  virtual void notifyPreGet(ZELNameID const& property) = 0;
  virtual void notifyPostGet(ZELNameID const& property) = 0;

  /// A new object, the caller's, with the values of the properties that allow copying; null once
  /// destroyed.
  virtual ZELInterfacePtr createCopy() = 0;
  /// Gives the properties of a new object their initial values.
  virtual void initProperties() = 0;
  /// Gives the properties that allow it their factory defaults again. Errors of their set methods
  /// are dropped.
  virtual void reset() = 0;
  /// Deletes the object and its descendants, unless its class refuses. References stay good, but
  /// lead to an object without a class.
  virtual void destroy(ZELClient const* client) = 0;
  virtual bool isDestroyAllowed(ZELClient const* client) = 0;

  /// The meta.DynamicProperty objects of this object's own properties, in no set order.
  virtual ZELIterator getDynamicProperties() const = 0;
  virtual ZELInterfacePtr getDynamicProperty(ZELNameID const& name) const = 0;
  /// The class's property of that name, else the dynamic one, else null.
  virtual ZELInterfacePtr getProperty(ZELNameID const& name) const = 0;

  /// Null once the object is destroyed. The class is not the caller's.
  virtual ZELClass* getClass() const = 0;
  /// The native data that `className`, the object's class or an ancestor, keeps in the object, or
  /// null. It is not the caller's. Null too for a class that the object is not of, such as the
  /// class of an array that native code has put the object into.
  virtual void* getInstanceData(ZELNameID const& className) const = 0;
  /// Stores nothing for a class that the object is not of.
  virtual void setInstanceData(ZELNameID const& className, void* data) = 0;

  /// The counting behind ZELInterfacePtr.
  virtual void getRef() noexcept = 0;
  virtual void releaseRef() noexcept = 0;
  virtual void getInternalRef() noexcept = 0;
  virtual void releaseInternalRef() noexcept = 0;
  virtual void intToExt() noexcept = 0;
  virtual void extToInt() noexcept = 0;

  /// Takes `property` over, unless it raises VELKOR:class:PropertyInUse for a name that the object
  /// has already, or VELKOR:class:InvalidHandle once the object is destroyed.
  virtual void addDynamicProperty(ZELPropInfo* property) = 0;
  /// Fires PropertyRemoved, whether or not there was such a property.
  virtual void removeDynamicProperty(ZELNameID const& name) = 0;

  /// The names of the events that the library fires itself.
  static ZELNameID const& getObjectBeingDestroyedEvent();
  static ZELNameID const& getObjectChildAddedEvent();
  static ZELNameID const& getObjectChildRemovedEvent();
  static ZELNameID const& getPreGetEvent();
  static ZELNameID const& getPostGetEvent();
  static ZELNameID const& getPreSetEvent();
  static ZELNameID const& getPostSetEvent();

  /// Whether `event` is one of the four property events.
  static bool isValidPropertyEvent(ZELNameID const& event);
  /// Whether the library fires `event` on objects of that connectivity.
  static bool isValidObjectEvent(ZELNameID const& event, ZELConnectivity connectivity);
};

inline ZELInterfacePtr::ZELInterfacePtr(ZELInterface* object, ZELReferenceType type) noexcept {
  if (!object) return;
  type == ZELReferenceType::Internal ? object->getInternalRef() : object->getRef();
  word_ = reinterpret_cast<std::uintptr_t>(object) | static_cast<std::uintptr_t>(type);
}

inline void ZELInterfacePtr::release() noexcept {
  if (isNULL()) return;
  ZELInterface* const object = get();
  bool const internal = (std::exchange(word_, 0) & kTypeBit) != 0;
  internal ? object->releaseInternalRef() : object->releaseRef();
}

inline void ZELInterfacePtr::setReferenceType(ZELReferenceType type) noexcept {
  if (isNULL() || type == getReferenceType()) return;
  // The word changes first: losing an external reference can free the cycle that holds this.
  word_ ^= kTypeBit;
  type == ZELReferenceType::Internal ? get()->extToInt() : get()->intToExt();
}

/// A pointer to a meta-object that dereferences to what the meta-object stands for, as
/// `Helper::getObject` finds it. It keeps both alive.
template <class Target, class Helper>
class ZELO_API ZELSpecializedInterfacePtr
    : public HostAllocatedAs<ZELSpecializedInterfacePtr<Target, Helper>> {
 public:
  ZELSpecializedInterfacePtr() = default;
  ZELSpecializedInterfacePtr(ZELInterfacePtr metaObject) noexcept
      : metaObject_(std::move(metaObject)) {}

  Target get() const { return Helper().getObject(metaObject_); }
  Target operator->() const { return get(); }
  auto& operator*() const { return *get(); }
  operator Target() const { return get(); }
  /// Also true for a meta-object that no longer stands for anything.
  bool isNULL() const { return get() == nullptr; }

  ZELInterfacePtr const& getInterface() const noexcept { return metaObject_; }

 private:
  ZELInterfacePtr metaObject_;
};

}  // namespace zelo
