#pragma once

// The class object: the one implementation of ZELClass.
//
// It begins as little more than a name and a class info. Its first use finalises it: the info adds
// the superclasses (Ancestry) and the class's own members (MemberLists), the default methods join
// them, and all of these are merged with the inherited members (MemberTables). If that fails the
// class stays half built for good, and answers from what it has until somebody discards it.
//
// A class object belongs to its meta.class object, which a class table keeps. It outlives its
// subclasses and its instances, so those hold plain pointers to it: a class that has to go sooner
// only gives up its name, and is freed with the last of them.
//
// Operations that are const do not finalise the class. The definitions lie in class_object.cpp
// (life and queries), finalization.cpp, members.cpp, instances.cpp and held_instances.cpp.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include <zelo/classes/ancestry.hpp>
#include <zelo/classes/dispatcher_info.hpp>
#include <zelo/classes/enum_lookup.hpp>
#include <zelo/classes/member_lists.hpp>
#include <zelo/classes/member_tables.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/class_info.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/meta_casts.hpp>

namespace zelo {

class ZELClassI final : public ZELClass, boost::noncopyable {
 public:
  // ---- Life ----

  /// Makes a class and returns its meta.class object, which the caller enters in a class table
  /// before it calls registerAsType. Takes `info` over, also when it raises.
  static ZELInterfacePtr create(ZELClassInfo* info, ZELPackage* package);

  /// For the bootstrap of the package `meta`. Becomes the data of `metaClassObject`; given null, it
  /// makes one as an instance of itself, to which the caller must take the first reference.
  ZELClassI(ZELInterface* metaClassObject, std::unique_ptr<ZELClassInfo> info, ZELPackage* package);

  /// Adds the data types that are named after the class.
  void registerAsType() const;

  /// Completes the class, the first time that it is called. Raises what is wrong with the class.
  /// While it runs, and after it has failed, further calls do nothing.
  void finalizeClass() {
    if (!staticPropertiesInitialized_) [[unlikely]]
      continueFinalization();
  }
  /// The finalisation, in two halves, of the classes whose instances every finalisation needs.
  /// After the first they can make instances; finalizeClass leaves them alone.
  void prepareBootstrapClass();
  void completeBootstrapClass();

  /// Throws a definition away that has proved faulty, and its subclasses with it. The name is free
  /// at once. The caller must not use the class afterwards.
  void discard();
  /// Takes the place of `delete` for the class info of meta.class.
  void onMetaObjectDestroyed() noexcept;
  /// Whether the meta.class object may be destroyed now. If so, the class has left every table
  /// that finds it (its name, its package, its file) before any code of its end runs: the release
  /// of the values that it holds, which can end instances, and the meta-object's own end. So a use
  /// of its name from that code reads the file anew. If what it held proves to be shared, its end
  /// is called off, and it takes back its values and, unless somebody has taken it, its name.
  bool beginEnd();
  /// Clears the class with every class below it, as one: all of them leave their tables before
  /// any code of their end runs, so that a use of any of their names from that code reads the
  /// files anew. True if all have gone; if they stay, they have their names back.
  bool endWithSubclasses();

  bool isFinalizeStarted() const { return finalizeStarted_; }
  bool isFinalized() const { return finalized_; }
  /// Whether finalizeClass has nothing left to do, and so runs no user code.
  bool isComplete() const { return staticPropertiesInitialized_; }
  bool isDiscarded() const { return discarded_; }
  /// Classes are numbered in the order in which they are made, so that work on the classes of a
  /// moment can leave those that its own code makes meanwhile.
  std::uint64_t serial() const { return serial_; }
  static std::uint64_t latestSerial();

  // ---- Identity and relations ----

  ZELInterface* metaClassObject() const { return metaClassObject_; }
  /// The class's own code, as a caller.
  ZELClient const* client() const { return &client_; }
  /// The dispatcher's id of the class, which is announced first if need be. kQvOpaque while there
  /// is no object system.
  qvClassID getDispatcherID() { return dispatcherInfo_.getDispatcherID(); }

  /// Holds only the class itself until finalisation adds the superclasses.
  Ancestry const& ancestry() const { return ancestry_; }
  /// How many bytes a new instance gets after its layout for the data block of the one class of
  /// its hierarchy that has data, when that class's info can use them.
  std::size_t inlineDataBytes() const { return inlineDataBytes_; }
  /// Where the data of this class or an ancestor lies in an instance.
  AncestorInfo findAncestorInfo(ZELNameID const& name) const {
    Ancestor const* const ancestor = ancestry_.find(name);
    return ancestor ? ancestor->info : AncestorInfo{};
  }
  /// The class itself, then each ancestor once.
  Enumeration<ZELNameID> getClassHierarchy();
  /// The classes that name this one as a direct superclass.
  std::vector<ZELClassI*> const& subclasses() const { return subclasses_; }
  /// The dispatcher learns of these when the class is announced to it.
  void setInferiorClasses(std::vector<ZELNameID> names) { inferiorClasses_ = std::move(names); }

  /// Whether the class or a superclass names a meta-class of its own.
  bool usesCustomMetaClass() const { return usesCustomMetaClass_; }
  /// What that meta-class does for the classes that it describes, or null.
  ZELCustomMetaClass* customMetaClassInfo() const { return customMetaClassInfo_; }

  // ---- Members ----

  /// The members in force, by name.
  MemberTables const& memberTables() {
    finalizeClass();
    return tables_;
  }
  /// The members that the class defines itself.
  MemberLists const& memberLists() const { return lists_; }
  std::vector<PropertyMember> const& objectHoldingProperties() const {
    return tables_.objectHoldingProperties();
  }
  /// Moves with each rebuildMemberTables, for callers that keep what they have looked up.
  std::uint32_t memberTableGeneration() const { return memberTableGeneration_; }
  std::size_t longestEnumerationNameLength() const { return longestEnumerationNameLength_; }
  /// The class info's answers as finalisation found them.
  bool propertiesCaseInsensitive() const { return propertiesCaseInsensitive_; }
  bool propertyTruncationAllowed() const { return propertyTruncationAllowed_; }

  ZELIterator getAllProperties() { return memberTables().getAllProperties(); }
  ZELIterator getAllMethods(bool publicOnly) { return memberTables().getAllMethods(publicOnly); }
  /// Whether the method table of this class or of a subclass lists the meta.method `method`.
  bool listsMethod(ZELInterface const* method) const;

  /// Calls `visit` with each member in one list, such as `&MemberLists::propertyList`, of this
  /// class and then of the ancestors whose members it inherits.
  template <class MemberType, class Visit>
  void walkHierarchyMembers(MemberList<MemberType> MemberLists::*list, Visit&& visit) const {
    for (std::size_t i = 0, count = ancestry_.hierarchy().size(); i < count; ++i) {
      Ancestor const& ancestor = ancestry_.hierarchy()[i];
      if (ancestor.inherits) (ancestor.cls->lists_.*list).forEach(visit);
    }
  }

  /// A place in the members that walkHierarchyMembers visits, for a walk that leaves off and
  /// takes up again after it has done other work.
  struct HierarchyPlace {
    std::size_t ancestor = 0;
    std::size_t member = 0;
  };
  /// The live member at `place` or after it, in walkHierarchyMembers' order, with `place` moved
  /// past it; null at the end. Members added meanwhile are found as that walk would find them.
  template <class MemberType>
  MemberType const* nextHierarchyMember(MemberList<MemberType> MemberLists::*list,
                                        HierarchyPlace& place) const {
    for (; place.ancestor < ancestry_.hierarchy().size(); ++place.ancestor, place.member = 0) {
      Ancestor const& ancestor = ancestry_.hierarchy()[place.ancestor];
      if (!ancestor.inherits) continue;
      std::vector<MemberType> const& members = (ancestor.cls->lists_.*list).members;
      while (place.member < members.size()) {
        MemberType const& member = members[place.member++];
        if (member.isAlive()) return &member;
      }
    }
    return nullptr;
  }

  /// As visitProperties and its kin, but without the members that are overridden or hidden.
  void visitEffectiveProperties(ZELVisitor<ZELInterface*>* visitor) const;
  void visitEffectiveProperties(ZELVisitor<ZELPropInfo*>* visitor) const;
  void visitEffectiveMethods(ZELVisitor<ZELInterface*>* visitor) const;
  void visitEffectiveMethods(ZELVisitor<ZELMethodInfo*>* visitor) const;
  void visitEffectiveEvents(ZELVisitor<ZELInterface*>* visitor) const;
  void visitEffectiveEvents(ZELVisitor<ZELEventInfo*>* visitor) const;

  // ---- Instances ----

  /// The instances of this class and of its subclasses.
  std::uint64_t liveInstanceCount() const { return liveInstanceCount_; }
  /// Counts an instance that did not come through addInstance; removeInstance undoes it.
  void countLiveInstance();
  /// How many of them are its own defaults, static values and enumeration members.
  std::uint64_t countInstancesHeldByClass() { return countInstancesHeldBy(*this); }
  /// How many of the instances of `cls` this class holds itself in those, each counted as often as
  /// liveInstanceCount of `cls` counts it.
  std::uint64_t countInstancesHeldBy(ZELClassI const& cls);
  /// Whether instances of the class live that neither it nor a subclass holds itself: clearing it
  /// with its subclasses, which lets go of all of those, would leave them.
  bool hasInstancesBeyondHeld();

  /// Fire InstanceCreated and InstanceDestroyed on the meta.class object of each class of the
  /// hierarchy.
  void notifyInstanceCreated(ZELInterface* instance);
  void notifyInstanceDestroyed(ZELInterface* instance);
  /// Whether a class of the hierarchy has listeners, which those events would run.
  bool areInstanceEventsHeard() const;

  /// Runs a constructor for `caller`, and leaves the calling client as it is.
  void callConstructorWithClient(ZELConstructorCall& call, ZELClient const* caller);

  /// The class info's operations of these names, during which the class is locked.
  bool customSave(ZELInterfacePtr const& object, ZELValue& value, ZELDataTypePtr& type);
  void customLoad(ZELInterfacePtr& object, ZELValue value, ZELDataTypePtr const& type);

  // ---- ZELClass ----

  ZELInterfacePtr createInstance() override;
  void addInstance(ZELInterfacePtr const& object) override;
  /// This can be the end of a discarded class. The object may have left the class already.
  void removeInstance(ZELInterface* object) override;
  void callConstructor(ZELConstructorCall& call) override;
  void callDefaultConstructor(ZELInterfacePtr const& object) override;
  void callSuperclassConstructors(ZELInterfacePtr const& object, int count,
                                  ZELConstructorCall* calls, bool callTheRest) override;
  void markInstanceConstructed(ZELInterfacePtr const& object) override;
  ZELInterfacePtr createDefaultInstance() override;
  /// Asks for the object's end, unless it is under way: the end runs the delete methods itself.
  void callDeleteMethods(ZELInterfacePtr const& object) override;
  /// The step of the object's end that runs the delete methods of the class and its ancestors.
  void runDeleteMethods(ZELInterfacePtr const& object);

  ZELNameID const& getName() const override { return client_.getClassName(); }
  char const* getUnqualifiedName() const override { return unqualifiedName_.c_str(); }
  /// The same, as the name it is interned as.
  ZELNameID const& unqualifiedName() const { return unqualifiedName_; }
  ZELClassInfo* getClassInfo() const override { return classInfo_.get(); }
  ZELPackage* getPackage() const override { return package_; }

  ZELCustomConnector* getCustomConnector() const override;
  char const* getDescription() const override;
  char const* getDetailedDescription() const override;
  ClassAccess getAccess() const override;
  bool isPropertyNameReservedByThisClass(char const* name) const override;
  bool canOtherClassContainThisClass(ZELNameID const& other) const override;
  bool canThisClassContainOtherClass(ZELNameID const& other) const override;
  bool isDestroyAllowed(ZELClient const* client, ZELInterface* object) override;
  bool isInstanceLeaf() const override;
  bool isDestructible() const override;
  bool isLocked() const override;
  MemberAccess getConnectAccess() const override;
  ZELConnectivity getConnectivity() const override;

  bool isHidden() override;
  bool isAbstract() override;
  bool isSealed() override;
  bool isPropertyTruncationAllowed() override;
  bool arePropertiesCaseInsensitive() override;
  bool isConstructedOnLoad() override;
  bool areChildrenSaved() override;
  bool isHandle() override;
  bool isEnumeration() override;
  bool areClassFunctionsAllowed() override;

  Enumeration<ZELNameID> getSuperclasses() override;
  Enumeration<ZELNameID> getInferiorClasses() override;
  bool isSubclass(ZELNameID const& name) override;
  int getSuperclassDistance(ZELNameID const& name) override;

  ZELMethodListI const* getConstructors() override;
  ZELMethodListI const* getLocalMethods(ZELNameID const& name) override;
  ZELMethodListI const* getPrivateAccessMethods(ZELNameID const& name) override;
  ZELMethodListI const* getProtectedAccessMethods(ZELNameID const& name) override;
  ZELMethodListI const* getPublicAccessMethods(ZELNameID const& name) override;
  ZELInterfacePtr getProperty(ZELNameID const& name) override;
  ZELInterfacePtr getEvent(ZELNameID const& name) override;
  ZELInterfacePtr getEnumeration(ZELNameID const& name) override;
  std::vector<ZELNameID> getPropertyNamesWithPrefix(char const* prefix) override;
  char const* getEnumerationNameString(qvArray const* value, std::size_t index) override;
  ZELNameID getEnumerationName(qvArray const* value, std::size_t index) override;

  ZELIterator getProperties() override;
  ZELIterator getMethods() override;
  ZELIterator getEvents() override;
  ZELIterator getEnumerations() override;
  void visitProperties(ZELVisitor<ZELInterface*>* visitor) override;
  void visitProperties(ZELVisitor<ZELPropInfo*>* visitor) override;
  void visitMethods(ZELVisitor<ZELInterface*>* visitor) override;
  void visitMethods(ZELVisitor<ZELMethodInfo*>* visitor) override;
  void visitEvents(ZELVisitor<ZELInterface*>* visitor) override;
  void visitEvents(ZELVisitor<ZELEventInfo*>* visitor) override;

  void addSuperclass(ZELNameID const& name, bool noOwnData = false, int dataOffset = 0,
                     bool inherit = true) override;
  void addMember(ZELInterfacePtr const& member) override;
  void addProperty(ZELPropInfo* info) override;
  void addMethod(ZELMethodInfo* info) override;
  void addExtendedCPPMethod(ZELNameID const& name, MemberAccess access, bool hidden) override;
  void addStaticExtendedCPPMethod(ZELNameID const& name, MemberAccess access, bool hidden) override;
  using ZELClass::addEvent;
  void addEvent(ZELEventInfo* info) override;
  void addEnumeration(ZELEnumInfo* info) override;

  void rebuildMemberTables() override;
  ZELClassI* checkClass(bool rethrow) override;

 private:
  /// How far the class has come on its way out.
  enum class Standing : std::uint8_t {
    Named,     ///< In its class table.
    Nameless,  ///< Out of it, but whole.
    Orphaned,  ///< Its meta.class object and its members are destroyed.
  };

  ~ZELClassI() override;

  // class_object.cpp
  ZELClassInfo& finalizedInfo();
  /// What a class gave up as its end began: the one record from which a calling-off gives back
  /// each thing. A class that had left its tables already gave up nothing.
  struct GivenUp {
    ZELClassI* cls = nullptr;
    bool named = false;  ///< Its class table, its data types, its file and `keepAlive_`.
    ZELPackage* package = nullptr;
    ZELInterfacePtr packageObject;  ///< It must outlast the release, in case the class comes back.
    DispatcherClassInfo::Withdrawal withdrawal;  ///< From the dispatcher's object systems.
    bool memberValuesReleased = false;
  };
  GivenUp giveUpName() noexcept;
  /// Gives back what `givenUp` records. A use of the name meanwhile that read the file anew keeps
  /// the name, and this class then stays without it.
  static void takeBack(GivenUp const& givenUp);
  /// The one road of a class's end, for `group` (a class and, after it, those below it, all
  /// pinned): whether they may go, then out of their tables, then the release of what they hold.
  /// If that proves shared, each takes back what it gave up.
  static bool leaveWith(std::vector<ZELClassI*> const& group);
  class GroupPin;
  bool isNeeded() const;
  void releaseIfUnneeded() noexcept;
  /// The class and every class below it, each once, held until the caller is done with them.
  std::vector<ZELInterfacePtr> subclassTree() const;

  // class_table.cpp
  void leaveClassTable();
  /// Puts the class back where it was, in `package` or the global table. False if the name has been
  /// taken there meanwhile, or the package has gone.
  bool enterClassTable(ZELPackage* package);

  // finalization.cpp
  void continueFinalization();
  void runFinalizationSteps();
  void finalizeOrDiscard();
  /// Whether an earlier finalisation failed, and whoever caught that kept the class. Unlike one
  /// that is being finalised further up the stack, it will never be complete.
  bool hasFailedBefore() const { return finalizeStarted_ && !finalized_ && !beingBuilt_; }
  void linkSuperclass(ZELClassI& superclass, bool noOwnData, int dataOffset, bool inherit);
  /// Raises unless the class's objects, as they are now, can take a new ancestor.
  void checkAncestryCanChange() const;
  void resolveCustomMetaClass();
  void inheritCustomMetaClass(ZELClassI const& superclass);
  void addDefaultMethods();
  void addImplicitHandleSuperclass();
  void copyAttributes();
  void fillMemberTables();
  void chooseInstanceFactory();
  void createEnumLookup();

  // members.cpp
  void createMemberLists();
  ZELClassI& metaPropertyClass() const;

  // instances.cpp
  /// Of the first `blockCount` classes with data, from the last; each block leaves the object
  /// first.
  void destroyInstanceData(ZELInterface* object, std::size_t blockCount) const;
  void uncountLiveInstance();
  void updateModuleLock();
  void notifyHierarchy(ZELNameID const& event, ZELInterface* instance);
  void callOwnDeleteMethod(ZELInterfacePtr const& object);
  ZELMethodInfo* ownDestructor();

  ZELInterface* metaClassObject_;
  std::uint64_t const serial_;
  ZELPackage* package_;
  ZELNameID const unqualifiedName_;
  ZELClient const client_;
  /// Holds the meta.class object of a class that has given up its name but is still needed.
  ZELInterfacePtr keepAlive_;
  Standing standing_ = Standing::Named;
  std::uint32_t pins_ = 0;  ///< Operations in progress that run user code and need the class after.

  bool finalizeStarted_ = false;
  bool finalized_ = false;
  bool staticPropertiesInitialized_ = false;
  bool beingBuilt_ = false;  ///< Locks the class: during finalisation, customSave and customLoad.
  bool discarded_ = false;
  bool propertiesCaseInsensitive_ = false;
  bool propertyTruncationAllowed_ = false;
  bool childrenSaved_ = true;
  bool usesCustomMetaClass_;

  std::unique_ptr<ZELClassInfo> classInfo_;
  Ancestry ancestry_;
  std::vector<ZELClassI*> subclasses_;
  std::vector<ZELModule*> superclassModules_;  ///< Those that this class keeps locked.
  std::vector<ZELNameID> inferiorClasses_;
  DispatcherClassInfo dispatcherInfo_;

  MemberLists lists_;
  MemberTables tables_;
  std::uint32_t memberTableGeneration_ = 0;
  /// One more than the generation of the tables in which the class was found to have no
  /// destructor of its own; zero while none was.
  std::uint32_t destructorlessGeneration_ = 0;
  std::unique_ptr<EnumLookup> enumLookup_;
  std::size_t longestEnumerationNameLength_ = 0;

  InstanceFactory instanceFactory_ = nullptr;
  /// Of the data block that the instances keep in their own allocation; zero if they keep none.
  std::size_t inlineDataBytes_ = 0;
  std::uint64_t liveInstanceCount_ = 0;
  /// Of the instances whose class this is: they were made by its ancestry as it is.
  std::uint64_t ownInstanceCount_ = 0;
  /// Of the instances whose data are being made, and so are not counted yet: the code of a class
  /// info runs for each block, and they too have a word for each class with data that it has now.
  std::uint32_t instancesBeingLaidOut_ = 0;
  bool moduleLocked_ = false;  ///< On behalf of the instances.

  ZELNameID customMetaClassName_;
  ZELClassI* customMetaClass_ = nullptr;
  ZELCustomMetaClass* customMetaClassInfo_ = nullptr;
  std::uint32_t lockCount_ = 0;  ///< How many classes have this one as their meta-class.
};

/// Every class is a ZELClassI. Null stays null.
inline ZELClassI* toClassObject(ZELClass* cls) { return static_cast<ZELClassI*>(cls); }
inline ZELClassI const* toClassObject(ZELClass const* cls) {
  return static_cast<ZELClassI const*>(cls);
}
/// The class of `object`; null once the object is destroyed.
inline ZELClassI* classObjectOf(ZELInterface const& object) {
  return toClassObject(object.getClass());
}

struct PropertyMatch {
  /// Null if no property matches, or several do. Good until the class's tables are rebuilt.
  PropertyMember const* property = nullptr;
  /// The property's full name.
  ZELNameID name;
  bool ambiguous = false;
};

/// The property of `cls` that is called exactly `name`; failing that, and as far as the class
/// allows it, the one that `name` abbreviates or spells in another case.
PropertyMatch findClassMemberByName(ZELClassI& cls, char const* name);

}  // namespace zelo
