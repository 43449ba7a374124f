#pragma once

#include <vector>

#include <zelo/core/class_info.hpp>
#include <zelo/core/iterator.hpp>
#include <zelo/core/visitor.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// One call of a constructor; the last four are the arguments of ZELMethodInfo::invoke.
struct ZELConstructorCall {
  ZELNameID className;
  ZELMethodInfo* constructor = nullptr;
  int nlhs = 0;
  qvArray** plhs = nullptr;
  int nrhs = 0;
  qvArray const** prhs = nullptr;
};

/// A class. Only the library implements this, from a ZELClassInfo, whose operations of the same
/// names say what the attributes mean.
///
/// A class is finalised when it is first used: its info adds the members, and they are checked
/// against those of the superclasses. Queries that are not const do that, and raise what it finds.
/// A class belongs to its meta.class object; a pointer to it is good until the class is cleared.
class ZELO_API ZELClass : public HostAllocated {
 public:
  /// The class, or its meta.class object, by full name; null if there is none. These load it if
  /// need be, and pass on the errors of that. The four statics are defined in zelo/classes.
  static ZELClass* getClass(ZELNameID const& name);
  static ZELInterfacePtr getClassInterface(ZELNameID const& name);
  /// Defines a class outside every package, which takes `info` over, even when it raises
  /// VELKOR:dispatcher:InvalidObjtagReuse for a name that is taken.
  static void addGlobalClass(ZELClassInfo* info);
  /// Clears the class, unless it is locked or has instances or subclasses.
  static void removeGlobalClass(ZELNameID const& name);

  virtual ~ZELClass() = default;

  /// A bare object, without native data, held for the caller; addInstance gives it that and
  /// counts it. Null if the class makes no instances.
  virtual ZELInterfacePtr createInstance() = 0;
  virtual ZELCustomConnector* getCustomConnector() const = 0;
  virtual void addInstance(ZELInterfacePtr const& object) = 0;
  /// Undoes addInstance.
  virtual void removeInstance(ZELInterface* object) = 0;
  /// Runs a constructor with this class as the calling client.
  virtual void callConstructor(ZELConstructorCall& call) = 0;
  /// Runs the constructor that best fits a call without arguments, if there is any.
  virtual void callDefaultConstructor(ZELInterfacePtr const& object) = 0;
  /// Makes the `count` calls; with `callTheRest`, then runs the default constructors of the direct
  /// superclasses that they left out.
  virtual void callSuperclassConstructors(ZELInterfacePtr const& object, int count,
                                          ZELConstructorCall* calls, bool callTheRest) = 0;
  /// From now on the object is valid, and its delete methods will run.
  virtual void markInstanceConstructed(ZELInterfacePtr const& object) = 0;
  /// A finished object, held for the caller: properties initialised and the default constructor
  /// run. Passes on what finalising the class, the defaults and the constructor raise.
  virtual ZELInterfacePtr createDefaultInstance() = 0;

  virtual char const* getUnqualifiedName() const = 0;
  virtual char const* getDescription() const = 0;
  virtual char const* getDetailedDescription() const = 0;
  virtual ClassAccess getAccess() const = 0;
  virtual bool isHidden() = 0;
  virtual bool isPropertyNameReservedByThisClass(char const* name) const = 0;
  virtual bool canOtherClassContainThisClass(ZELNameID const& other) const = 0;
  virtual bool canThisClassContainOtherClass(ZELNameID const& other) const = 0;
  virtual bool isDestroyAllowed(ZELClient const* client, ZELInterface* object) = 0;
  /// Asks for the object's whole end, as this class's own code would; a refusal of the deletion
  /// does nothing. The end runs the delete methods of the object's class and then of its
  /// ancestors, each once, and drops their errors. Nothing more once the end is under way.
  virtual void callDeleteMethods(ZELInterfacePtr const& object) = 0;
  /// Also true for a class that is left with an abstract member.
  virtual bool isAbstract() = 0;
  virtual bool isSealed() = 0;
  virtual bool isPropertyTruncationAllowed() = 0;
  virtual bool arePropertiesCaseInsensitive() = 0;
  virtual bool isConstructedOnLoad() = 0;
  virtual bool isInstanceLeaf() const = 0;
  virtual bool isDestructible() const = 0;
  virtual bool isLocked() const = 0;
  virtual MemberAccess getConnectAccess() const = 0;
  virtual ZELConnectivity getConnectivity() const = 0;
  virtual bool areChildrenSaved() = 0;
  virtual bool isHandle() = 0;
  virtual bool isEnumeration() { return false; }

  /// The name with its package. Copy it if it must outlive the class.
  virtual ZELNameID const& getName() const = 0;
  /// The info that the class took over; it stays the class's.
  virtual ZELClassInfo* getClassInfo() const = 0;
  /// The direct superclasses, in the order of their declaration.
  virtual Enumeration<ZELNameID> getSuperclasses() = 0;
  /// The classes over which this one takes precedence in a call.
  virtual Enumeration<ZELNameID> getInferiorClasses() = 0;
  /// Whether `name` is this class or an ancestor.
  virtual bool isSubclass(ZELNameID const& name) = 0;
  /// The number of steps to the ancestor `name` along the first path that leads there.
  virtual int getSuperclassDistance(ZELNameID const& name) = 0;
  /// Null for a global class.
  virtual ZELPackage* getPackage() const = 0;

  /// Members by name, inherited ones too. A meta-object is null if there is no such member. A
  /// method list is never null, and stays the class's own.
  virtual ZELMethodList const* getConstructors() = 0;
  virtual ZELInterfacePtr getProperty(ZELNameID const& name) = 0;
  /// The methods that this class defines itself.
  virtual ZELMethodList const* getLocalMethods(ZELNameID const& name) = 0;
  /// The methods that the class itself, its subclasses, and anybody may call.
  virtual ZELMethodList const* getPrivateAccessMethods(ZELNameID const& name) = 0;
  virtual ZELMethodList const* getProtectedAccessMethods(ZELNameID const& name) = 0;
  virtual ZELMethodList const* getPublicAccessMethods(ZELNameID const& name) = 0;
  virtual ZELInterfacePtr getEvent(ZELNameID const& name) = 0;
  virtual ZELInterfacePtr getEnumeration(ZELNameID const& name) = 0;

  /// The meta-objects of the members that this class defines itself, in their order.
  virtual ZELIterator getProperties() = 0;
  virtual ZELIterator getMethods() = 0;
  virtual ZELIterator getEvents() = 0;
  virtual ZELIterator getEnumerations() = 0;

  /// Show `visitor` the members of this class and then of its ancestors. These do not finalise.
  virtual void visitProperties(ZELVisitor<ZELInterface*>* visitor) = 0;
  virtual void visitProperties(ZELVisitor<ZELPropInfo*>* visitor) = 0;
  virtual void visitMethods(ZELVisitor<ZELInterface*>* visitor) = 0;
  virtual void visitMethods(ZELVisitor<ZELMethodInfo*>* visitor) = 0;
  virtual void visitEvents(ZELVisitor<ZELInterface*>* visitor) = 0;
  virtual void visitEvents(ZELVisitor<ZELEventInfo*>* visitor) = 0;

  /// Checks and enters the members anew, after some were added to a finalised class. A stored
  /// property of a generic class that was added so keeps its value in the objects made after the
  /// rebuild; an object made before has no place for it, and its read and write raise
  /// VELKOR:class:InvalidProperty. A subclass enters the property at its own rebuild.
  virtual void rebuildMemberTables() = 0;

  /// These are for ZELClassInfo::populateClass. The class takes each info over.
  ///
  /// With `noOwnData` the superclass gets no instance data of its own, and finds its part at
  /// `dataOffset` in this class's. Raises VELKOR:class:RecursiveDefinition for the class itself,
  /// VELKOR:class:InvalidSuperClass for one that is missing, VELKOR:class:RecursiveSuperClass for
  /// one that derives from this class, VELKOR:class:sealed and VELKOR:class:SubclassOfEnum.
  virtual void addSuperclass(ZELNameID const& name, bool noOwnData = false, int dataOffset = 0,
                             bool inherit = true) = 0;
  /// Adds a member that has its meta-object already.
  virtual void addMember(ZELInterfacePtr const& member) = 0;
  virtual void addProperty(ZELPropInfo* info) = 0;
  virtual void addMethod(ZELMethodInfo* info) = 0;
  /// Add a method of a native class whose body is a file in the class's folder.
  virtual void addExtendedCPPMethod(ZELNameID const& name, MemberAccess access, bool hidden) = 0;
  virtual void addStaticExtendedCPPMethod(ZELNameID const& name, MemberAccess access,
                                          bool hidden) = 0;
  virtual void addEvent(ZELEventInfo* info) = 0;
  virtual void addEnumeration(ZELEnumInfo* info) = 0;
  /// Adds a visible event that needs no info of its own. The texts are copied.
  void addEvent(ZELNameID const& name, MemberAccess notifyAccess, MemberAccess listenAccess,
                ZELNameID const& eventDataClass, char const* description,
                char const* detailedDescription);

  /// The enumeration member that equals element `index` of `value`; "[]", or the null name, if
  /// there is none. The text stays good while the class is.
  virtual char const* getEnumerationNameString(qvArray const* value, std::size_t index) = 0;
  virtual ZELNameID getEnumerationName(qvArray const* value, std::size_t index) = 0;

  /// Finalises the class and returns it. If that fails the class is discarded, and the error is
  /// passed on or, without `rethrow`, the result is null.
  virtual ZELClass* checkClass(bool /*rethrow*/) { return this; }
  virtual bool areClassFunctionsAllowed() = 0;
  virtual std::vector<ZELNameID> getPropertyNamesWithPrefix(char const* prefix) = 0;
};

}  // namespace zelo
