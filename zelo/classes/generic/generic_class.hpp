#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <zelo/classes/generic/described.hpp>
#include <zelo/classes/generic/property_type.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/generic.hpp>

namespace zelo {

class ZELGenericPropI;

/// A class whose attributes are plain values and whose members a callback adds. Each object has
/// one zeroed block for it, with a slot for every stored generic property. The class info of a
/// class-definition file derives from it.
class ZELGenericClassI : public Described<ZELGenericClass> {
 public:
  /// Only describes the class `fullName`; registerClass defines it.
  ZELGenericClassI(ZELString const& fullName, PopulateFcn populateCallback);

  /// Hands `info` to its package, or to the global class table. From then on the class owns it.
  /// Raises VELKOR:class:NotOnPath if the package does not exist.
  static void registerClass(std::unique_ptr<ZELGenericClassI> info);

  ClassAccess getAccess() const override { return access_; }
  /// Runs the callback, then lays out the block.
  void populateClass(ZELClass* cls, ZELClient const* client) override;
  /// Gives the properties that were added to the class since it was populated their slots, at the
  /// end of the block. Objects made before keep the block that they have.
  void layOutAddedProperties(ZELClass& cls);
  /// The block is the bytes that the object's allocation keeps for it, if it has them.
  void* createInstanceData(ZELInterface* object) override;
  void destroyInstanceData(ZELInterface* object, void* data) override;
  /// Of the block of a new object: a slot for each stored property. Known once populated.
  std::size_t instanceBlockSize() const { return slots_.size() * kPropertySlotSize; }
  /// Whether the block of `object` reaches past `offset`, since a block made before the class
  /// gained a property has no slot for it.
  static bool blockHolds(ZELInterface const& object, void const* block, std::size_t offset) {
    return offset < slotCountOf(object, block) * kPropertySlotSize;
  }
  bool isInstanceDestructible(ZELClient const*, ZELInterface*) override { return true; }
  bool isHidden() const override { return hidden_; }
  bool canOtherClassContainThisClass(ZELNameID const& other) const override {
    return containerClasses_.admits(other);
  }
  bool canThisClassContainOtherClass(ZELNameID const& other) const override {
    return childClasses_.admits(other);
  }
  bool isHandle() const override { return handle_; }
  bool isEnumeration() const override { return enumeration_; }
  MemberAccess getConnectAccess() const override { return connectAccess_; }
  ZELConnectivity getConnectivity() const override { return connectivity_; }
  bool isAbstract() const override { return abstract_; }
  bool isSealed() const override { return sealed_; }
  bool isPropertyTruncationAllowed() const override { return propertyTruncationAllowed_; }
  bool isConstructedOnLoad() const override { return constructedOnLoad_; }
  bool arePropertiesCaseInsensitive() const override { return propertiesCaseInsensitive_; }
  /// True only during releaseMemberValues.
  bool isLocked() const override { return locked_; }
  bool areClassFunctionsAllowed() const override { return classFunctionsAllowed_; }

  void setHidden(bool hidden) override { hidden_ = hidden; }
  void setAbstract(bool abstract) override { abstract_ = abstract; }
  void setSealed(bool sealed) override { sealed_ = sealed; }
  void setConstructedOnLoad(bool constructed) override { constructedOnLoad_ = constructed; }
  void setConnectAccess(MemberAccess access) override { connectAccess_ = access; }
  void setConnectivity(ZELConnectivity connectivity) override { connectivity_ = connectivity; }
  void setHandle(bool handle) override { handle_ = handle; }
  void setEnumeration(bool enumeration) override { enumeration_ = enumeration; }
  void setPropertyTruncationAllowed(bool allowed) override { propertyTruncationAllowed_ = allowed; }
  void setPropertiesCaseInsensitive(bool insensitive) override {
    propertiesCaseInsensitive_ = insensitive;
  }
  void addAllowedChildClass(ZELNameID const& className, bool exactClassOnly) override {
    childClasses_.allowed.push_back({className, exactClassOnly});
  }
  void addAllowedContainerClass(ZELNameID const& className, bool exactClassOnly) override {
    containerClasses_.allowed.push_back({className, exactClassOnly});
  }

  void setAccess(ClassAccess access) { access_ = access; }
  void setClassFunctionsAllowed(bool allowed) { classFunctionsAllowed_ = allowed; }
  /// Until these are set, the lists of allowed classes are not consulted.
  void setChildClassesRestricted(bool restricted) { childClasses_.restricted = restricted; }
  void setContainerClassesRestricted(bool restricted) { containerClasses_.restricted = restricted; }
  bool isPopulated() const { return populated_; }

  /// The function to call for each loaded object, or null. The setter keeps a copy.
  qvArray* getInstanceLoadedFcn() const { return instanceLoadedFcn_.get(); }
  void setInstanceLoadedFcn(qvArray const* handle) {
    instanceLoadedFcn_ = QvArrayHolder::sharedCopyOf(handle);
  }

  /// Makes the members drop the values that they have computed, which may be all that keeps
  /// instances of the class alive. If the class stays after all, resetMemberValues has them
  /// computed again when they are next needed.
  void releaseMemberValues();
  void resetMemberValues();

 protected:
  /// Called around releaseMemberValues.
  virtual void lock() {}
  virtual void unlock() {}

 private:
  struct ContainmentRule {
    struct Entry {
      ZELNameID className;
      bool exactClassOnly;
    };

    bool admits(ZELNameID const& className) const;

    bool restricted = false;
    std::vector<Entry> allowed;
  };

  /// Enters a property in the block, once.
  void layOut(ZELGenericPropI& property, ZELClass& cls);
  static std::size_t slotCountOf(ZELInterface const& object, void const* block);

  ZELString fullName_;
  PopulateFcn populateCallback_;
  ZELClass* populatedClass_ = nullptr;
  /// The type of each slot of the block, in order.
  std::vector<std::shared_ptr<PropertyType>> slots_;
  ContainmentRule childClasses_;
  ContainmentRule containerClasses_;
  QvArrayHolder instanceLoadedFcn_;
  ClassAccess access_ = ClassAccess::Public;
  MemberAccess connectAccess_ = MemberAccess::Public;
  ZELConnectivity connectivity_ = ZELConnectivity::None;
  bool hidden_ = false;
  bool abstract_ = false;
  bool sealed_ = false;
  bool constructedOnLoad_ = false;
  bool handle_ = false;
  bool enumeration_ = false;
  bool propertyTruncationAllowed_ = false;
  bool propertiesCaseInsensitive_ = false;
  bool classFunctionsAllowed_ = false;
  bool populated_ = false;
  bool locked_ = false;
};

}  // namespace zelo
