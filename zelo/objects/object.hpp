#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <zelo/core/interface.hpp>
#include <zelo/core/iterator.hpp>
#include <zelo/core/memory.hpp>
#include <zelo/objects/ref_manager.hpp>

namespace zelo {

class DynamicPropertyTable;
class ListenerRegistration;
class ListenerTable;

/// What every object has: its class, its counts, its listeners and its dynamic properties. As it
/// stands it has no links; the variants in links.hpp add those, and factory.cpp adds the words of
/// native data.
///
/// An object is born without a reference. It frees itself when its last one goes.
class ZELInterfaceI : public ZELInterface, public RefManager, public HostAllocated {
 public:
  ZELInterfaceI(ZELInterfaceI const&) = delete;
  ZELInterfaceI& operator=(ZELInterfaceI const&) = delete;
  ~ZELInterfaceI() override;

  // Life (object.cpp)

  ZELClass* getClass() const final { return class_; }
  bool isHandle() const override { return true; }
  /// Makes an object of a value class count as a handle, or no longer. Nothing for a handle class.
  virtual void setHandle(bool /*handle*/) {}

  bool isInstanceDataCreated() const final { return instanceFlags_.instanceDataCreated; }
  /// For whoever has stored the object's native data: its destruction will then remove them.
  void markInstanceDataCreated() { instanceFlags_.instanceDataCreated = true; }
  /// Where the object keeps the data word of `className`; null if that class has no word of its
  /// own.
  virtual void** getInstanceDataAddress(ZELNameID const& className) = 0;
  /// The words of native data, one for each class that has some, found without the class: they
  /// outlast its leaving.
  virtual std::span<void*> instanceDataWords() = 0;
  /// The zeroed bytes that the object's own allocation has after its layout for the native data
  /// of its class, if they are `size` many; else null. The factory places them.
  void* inlineBlock(std::size_t size) {
    return size != 0 && size == inlineBlockSize_
               ? reinterpret_cast<std::byte*>(this) + inlineBlockOffset_
               : nullptr;
  }
  /// The size of those bytes if `block` begins them; else 0.
  std::size_t inlineBlockSizeAt(void const* block) const {
    return inlineBlockSize_ != 0 &&
                   block == reinterpret_cast<std::byte const*>(this) + inlineBlockOffset_
               ? inlineBlockSize_
               : 0;
  }
  void placeInlineBlock(void* block, std::uint16_t size) {
    inlineBlockOffset_ = static_cast<std::uint16_t>(static_cast<std::byte*>(block) -
                                                    reinterpret_cast<std::byte*>(this));
    inlineBlockSize_ = size;
  }

  bool isValid() const final {
    return lifeState() == LifeState::Constructed || lifeState() == LifeState::BeingDestroyed;
  }
  bool isBeingDestroyed() const final { return lifeState() >= LifeState::BeingDestroyed; }
  bool isDestroyed() const final { return lifeState() == LifeState::Destroyed; }
  /// Makes a new object valid. Nothing for any other.
  void markConstructed() {
    if (lifeState() == LifeState::Created) instanceFlags_.lifeState = LifeState::Constructed;
  }
  /// Turns an object that has no native data yet into a deleted one, telling nobody.
  void markDestroyed();
  /// How many times, in this process, an object's end has begun or an object has left its class:
  /// whoever asks it before and after some code knows whether any object may have turned deleted.
  static std::uint64_t endsBegun();

  void lock() final;
  bool isLocked() const final { return instanceFlags_.locked; }
  void unlock() final { instanceFlags_.locked = false; }

  void destroy(ZELClient const* client) final;
  bool isDestroyAllowed(ZELClient const* client) final;

  /// Moves whenever any object may change in what others read of it: a property is written
  /// (whatever set method or custom meta-class then runs), a dynamic property comes or goes, a tree
  /// link is made or cut, an object leaves its class. What was learnt of objects while it stood
  /// still holds.
  static std::uint64_t stateGeneration() noexcept { return stateGeneration_; }
  /// To be called before such a change.
  static void noteStateChange() noexcept { ++stateGeneration_; }
  /// destroy() without the class's veto. If it raises, the object stays half destroyed until its
  /// last reference goes.
  void destroySequence();

  // References (object.cpp)

  void getRef() noexcept final {
    takeRef([this] { return hasParent(); });
  }
  void releaseRef() noexcept final {
    dropRef([this] { return hasParent(); });
  }
  /// For the class model, which stores the object's values.
  using RefManager::noteChange;
  void getInternalRef() noexcept final { RefManager::getInternalRef(); }
  void releaseInternalRef() noexcept final { RefManager::releaseInternalRef(); }
  void intToExt() noexcept final { RefManager::intToExt(); }
  void extToInt() noexcept final { RefManager::extToInt(); }

  bool isAncestorExternallyReferenced() final { return findExternallyReferencedAncestor(); }
  bool hasParent() final {
    // A list or a tree notes each change of its own parent link (noteOwnParentLink), so that the
    // reference counts need no virtual call; a custom connector is asked.
    if (instanceFlags_.parentLinked) return true;
    return connectivityKind() == ZELConnectivity::Custom && link(Link::Parent) != nullptr;
  }
  RefManager* getParentRefManager() final {
    return connectivityKind() == ZELConnectivity::None ? nullptr : link(Link::Parent);
  }
  void onUnreferenced() final;
  CycleInfo* newCycleInfo() final;

  // Links (links.cpp, descendants.cpp)

  enum class Link { Parent, FirstChild, LastChild, PrevSibling, NextSibling };

  /// A link as it is, without the reference that the getters below take.
  virtual ZELInterfaceI* link(Link /*which*/) const { return nullptr; }
  /// Leaves count as Tree.
  ZELConnectivity connectivityKind() const {
    return ZELConnectivity{instanceFlags_.connectivityKind};
  }

  ZELInterfacePtr getParent() const final { return link(Link::Parent); }
  ZELInterfacePtr getChild() const final { return link(Link::FirstChild); }
  ZELInterfacePtr getFirstChild() const final { return link(Link::FirstChild); }
  ZELInterfacePtr getLastChild() const final { return link(Link::LastChild); }
  ZELInterfacePtr getPrevSibling() const final { return link(Link::PrevSibling); }
  ZELInterfacePtr getNextSibling() const final { return link(Link::NextSibling); }

  bool isEffectiveNode() const final { return instanceFlags_.effectiveNode; }
  ZELInterfacePtr getEffectiveParent(bool) const final { return effective(Link::Parent); }
  ZELInterfacePtr getEffectiveChild(bool) const final { return effective(Link::FirstChild); }
  ZELInterfacePtr getEffectiveFirstChild(bool) const final { return effective(Link::FirstChild); }
  ZELInterfacePtr getEffectiveLastChild(bool) const final { return effective(Link::LastChild); }
  ZELInterfacePtr getEffectivePrevSibling(bool) const final { return effective(Link::PrevSibling); }
  ZELInterfacePtr getEffectiveNextSibling(bool) const final { return effective(Link::NextSibling); }

  void addChild(ZELClient const* client, ZELInterfacePtr const& child) override;
  void insertChildAfter(ZELClient const* client, ZELInterfacePtr const& child,
                        ZELInterfacePtr const& after) override;
  void insertChildBefore(ZELClient const* client, ZELInterfacePtr const& child,
                         ZELInterfacePtr const& before) override;
  void removeChild(ZELClient const* client, ZELInterfacePtr const& child) override;
  /// removeChild without the access test.
  virtual void disconnectChild(ZELInterfacePtr const& child);

  /// These set one link of this object, if it has that link, and nothing else.
  virtual void setPrevSibling(ZELInterface* /*sibling*/) {}
  virtual void setNextSibling(ZELInterface* /*sibling*/) {}
  virtual void setParent(ZELInterface* /*parent*/) {}

  // Property values (properties.cpp). All but the releases raise VELKOR:class:InvalidHandle when
  // the object or the property has been deleted.

  ZELValue getPropertyValue(ZELClient const* client, ZELInterfacePtr const& property) final;
  void setPropertyValue(ZELClient const* client, ZELInterfacePtr const& property,
                        ZELValue value) final;
  void releasePropertyValue(ZELClient const* client, ZELInterfacePtr const& property,
                            ZELValue value) final;

  /// The same without the access test.
  ZELValue getPropertyValueUnchecked(ZELInterfacePtr const& property);
  void setPropertyValueUnchecked(ZELInterfacePtr const& property, ZELValue value);
  /// The same for a caller that has found `info`, the info of `property`, with the property alive
  /// and this object of a class, and has run no code since: none of that is asked again.
  void setPropertyValueUnchecked(ZELInterface* property, ZELPropInfo& info, ZELValue value);
  void releasePropertyValueUnchecked(ZELInterfacePtr const& property, ZELValue value);
  /// setPropertyValueUnchecked of a value that the caller hands over, which is in the form that
  /// copyForStore of the property's generic info makes, of `type`, and which nothing else holds.
  /// Where the write would store a copy of it without code of the property's own, the property
  /// takes it as it is; elsewhere it is written as ever, and then released.
  void setPropertyValueHandedOver(ZELInterfacePtr const& property, ZELDataTypePtr const& type,
                                  ZELValue value);

  /// The same without asking a custom meta-class either.
  ZELValue getPropertyValueDefault(ZELInterfacePtr const& property);
  void setPropertyValueDefault(ZELInterfacePtr const& property, ZELValue value);

  // All property values at once (copy.cpp)

  ZELInterfacePtr createCopy() final;
  /// Makes this new object a copy of `source`, which has the same class.
  void copyFrom(ZELInterfacePtr const& source);
  void initProperties() final;
  void reset() final;

  // Dynamic properties (dynamic_properties.cpp)

  ZELIterator getDynamicProperties() const final;
  ZELInterfacePtr getDynamicProperty(ZELNameID const& name) const final;
  ZELInterfacePtr getProperty(ZELNameID const& name) const final;
  void addDynamicProperty(ZELPropInfo* property) final;
  void removeDynamicProperty(ZELNameID const& name) final;
  /// Null until the object gets its first.
  DynamicPropertyTable const* dynamicPropertyTable() const { return dynamicProperties_; }

  // Events (events/)

  /// Whoever fires an event need not build its data when this is false.
  bool hasListeners() const { return listeners_ != nullptr; }

  void notify(ZELClient const* client, ZELNameID const& event, ZELEventData* data) final;
  /// notify() as the object's own class, under the data's name. Nothing without a class.
  void fire(ZELEventData& data);

  void notifyPreSet(ZELNameID const& property) final { firePreSet(getProperty(property)); }
  void notifyPostSet(ZELNameID const& property) final { firePostSet(getProperty(property)); }
  void notifyPreGet(ZELNameID const& property) final { firePreGet(getProperty(property)); }
  void notifyPostGet(ZELNameID const& property) final { firePostGet(getProperty(property)); }

  void firePreSet(ZELInterface* property) { firePropertyEvent(getPreSetEvent(), property); }
  void firePostSet(ZELInterface* property) { firePropertyEvent(getPostSetEvent(), property); }
  void firePreGet(ZELInterface* property) { firePropertyEvent(getPreGetEvent(), property); }
  void firePostGet(ZELInterface* property) { firePropertyEvent(getPostGetEvent(), property); }

  /// Ends every registration that this object keeps.
  void dropListenerRegistrations() noexcept;

 protected:
  explicit ZELInterfaceI(ZELClass* cls, ZELConnectivity kind = ZELConnectivity::None);

  /// For a list or a tree, whenever its own parent link is set: whether it now has a parent.
  void noteOwnParentLink(bool linked) { instanceFlags_.parentLinked = linked; }

  bool handleFlag() const { return instanceFlags_.handleFlag; }
  void setHandleFlag(bool handle) { instanceFlags_.handleFlag = handle; }

  bool hasConnectAccess(ZELClient const* client) const;
  /// Whether `child` could hang below this object without making the links a loop.
  bool canAdopt(ZELInterfaceI const& child) const;
  /// Takes one of this object's children out, without any event.
  virtual void unlinkChild(ZELInterfaceI& /*child*/) {}
  /// Tells the reference manager of `child` that it has got `parent`, or has lost its parent.
  static void noteParentChange(ZELInterfaceI& child, ZELInterface* parent) noexcept;

  void fireObjectChildAdded(ZELInterface* child);
  void fireObjectChildRemoved(ZELInterface* child);

 private:
  friend ListenerRegistration;
  friend ListenerTable;

  enum class LifeState : std::uint16_t { Created, Constructed, BeingDestroyed, Destroyed };

  struct InstanceFlags {
    bool handleFlag : 1 = false;
    bool locked : 1 = false;
    bool instanceDataCreated : 1 = false;
    LifeState lifeState : 2 = LifeState::Created;
    bool effectiveNode : 1 = true;
    std::uint16_t connectivityKind : 4 = 0;
    bool namedAsSource : 1 = false;  ///< Some registration may have this object as its source.
    bool parentLinked : 1 = false;   ///< A list's or a tree's own parent link is set.
  };

  LifeState lifeState() const { return instanceFlags_.lifeState; }

  void destroyDescendants(ZELClient const* client);
  void destroyDynamicProperties();
  void leaveClass();
  void cutLinks();
  void dismantle() noexcept;

  ZELInterfaceI* effective(Link which) const;
  bool isAtOrBelow(ZELInterfaceI const& root) const;
  void firePropertyEvent(ZELNameID const& event, ZELInterface* property);

  static inline std::uint64_t stateGeneration_ = 0;

  InstanceFlags instanceFlags_;
  std::uint16_t inlineBlockOffset_ = 0;  ///< From this subobject; see inlineBlock.
  std::uint16_t inlineBlockSize_ = 0;
  ZELClass* class_;
  ListenerTable* listeners_ = nullptr;                 ///< Owned; null while it would be empty.
  DynamicPropertyTable* dynamicProperties_ = nullptr;  ///< Owned.
};

/// Every object is a ZELInterfaceI. Null gives null.
inline ZELInterfaceI* asObject(ZELInterface* object) { return static_cast<ZELInterfaceI*>(object); }

}  // namespace zelo
