#pragma once

// The object system that the host's dispatcher asks every question about classes.
//
// The dispatcher knows a class only by a small number. For each number that is in use the hook
// keeps a type record of one of three kinds: a built-in type, an old-style class that a class
// folder defines, or a class of opaque arrays, such as ours. Most operations pick a record and ask
// it. A number may be without a record at any time, and asking a record can load classes, which
// makes and drops records; whoever needs one across such a call holds it by typeOf().

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <zelo/classes/upcalls.hpp>
#include <zelo/core/client.hpp>
#include <zelo/dispatch/class_names.hpp>
#include <zelo/dispatch/opaque/load_modules.hpp>
#include <zelo/dispatch/records/abstract_type.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {

class MOOPSType;

class Mobject_system_impl final : public Mobject_system {
 public:
  // Life and notifications (hook.cpp)

  Mobject_system_impl();
  ~Mobject_system_impl() override;

  void attachDispatcher(Mdispatcher* dispatcher) override;
  /// Drops every record. Names keep their identifiers.
  void detachDispatcher() override;
  /// Null while detached.
  Mdispatcher* dispatcher() const { return dispatcher_; }
  /// Where the path may have changed: if the current folder is another now, the method files that
  /// the records found are searched for again, since the current folder counts while it is a
  /// folder of the class.
  void noticeCurrentFolder();

  void pushClassContext(char const* className) override;
  void popClassContext() override;
  bool packageExists(char const* name) override;
  bool isPackageFunction(char const* name) override;

  // Identifiers and their records (type_records.cpp)

  int registerClassName(char const* name) override;
  char const* getClassName(int classID) override { return names_->nameOf(classID); }
  int findClassID(char const* name) override;
  int ensureClassType(char const* name) override;

  /// Null when the class has no record, or one of another kind.
  MAbstractType* record(int classID) const {
    return static_cast<std::size_t>(classID) < types_.size() ? types_[classID].get() : nullptr;
  }
  template <class Record>
  Record* recordAs(int classID) const {
    MAbstractType* const type = record(classID);
    return type && type->kind() == Record::kKind ? static_cast<Record*>(type) : nullptr;
  }

  bool isFloatClass(int classID) override { return classID == kQvDouble || classID == kQvSingle; }
  bool isIntegerClass(int classID) override { return classID >= kQvInt8 && classID <= kQvUint64; }
  bool isNumericClass(int id) override { return isFloatClass(id) || isIntegerClass(id); }
  bool isOpaqueClass(int classID) override;
  bool isObjectSystemClass(int classID) override;

  int registerOpaqueClass(char const* name, bool constructible) override;
  void setClassConstructible(char const* name, bool constructible) override;
  void clearOpaqueClass(char const* name) override;
  bool clearOpaqueModules() override;
  void freeUnusedOldStyleTypes() override;

  // Inheritance and precedence (relations.cpp)

  std::vector<int> const& getSubclasses(int classID) override;
  std::vector<int> const& getSuperclasses(int classID) override;
  void addSuperclassByName(char const* className, char const* superclassName) override;
  void removeSuperclass(int classID, int superclassID) override;
  bool isa(int a, int b) override { return isSameOrAncestor(b, a); }
  char const* findSuperclassName(int classID, char const* name) override;
  int findNearerClass(int classID, int a, int b) override;

  bool setInferior(int a, int b) override { return setRelation(a, b, Relation::Inferior); }
  bool setSuperior(int a, int b) override { return setRelation(a, b, Relation::Superior); }
  bool isInferior(int a, int b) override { return getRelation(a, b) == Relation::Inferior; }
  bool isSuperior(int a, int b) override { return getRelation(a, b) == Relation::Superior; }
  std::vector<DeclaredPrecedence> declaredPrecedence(int classID) const;
  void forgetPrecedence(int classID) override;

  // Methods (method_lookup.cpp)

  void addBuiltinImplementation(Mfh_VELKOR_fn* implementation) override;
  Mfunction_handle* lookupBuiltinForClass(int classID, int funcidx,
                                          std::uint32_t attributes) override;
  Mfunction_handle* lookupBuiltinForArguments(int funcidx, int nargs, qvArray** args,
                                              droLookupFailure* failure) override;
  Mfunction_handle* lookupMethod(int funcidx, droCallRecord const& call,
                                 droLookupFailure* failure) override;
  void collectMethodCandidates(int funcidx, std::vector<Mfunction_handle*>& methods,
                               droCallRecord const& call) override;
  void collectOpaqueMethods(int funcidx, std::vector<Mfunction_handle*>& methods) override;
  void methodDefined(int classID, int funcidx) override;
  void invalidateMethod(int classID, int funcidx) override;
  qvArray* getMethodsCell(char const* className, bool heterogeneous) override;
  void listClassMethods(char const* className, std::vector<droMethodDescription>& methods,
                        bool full, bool markInherited, int depth, bool heterogeneous) override;

  // Constructors, static methods and package functions (static_lookup.cpp)

  Mfunction_handle* lookupConstructorOrStatic(int funcidx) override;
  void forgetStaticFunction(int funcidx) override;

  // describe_file.cpp

  bool describeFile(char const* path, std::string& description) override;

  // Old-style objects (old_style_objects.cpp, class_function.cpp)

  void tagOldStyleObject(qvArray* array, int classID) override;
  void arrayCreated(qvArray* array) override;
  void arrayDestroyed(qvArray* array) override;
  unsigned getInstanceCount(int classID) override;
  bool isObjectLayoutCurrent(qvArray* object) override;
  bool listInstances(bool print, qvArray** counts) override;
  void callClassFunction(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) override;

 private:
  enum class Relation { Inferior = -1, None = 0, Superior = 1 };
  /// A precedence as stored, for both orders of a pair, with the class whose definition declared
  /// it: a class that is defined anew declares its own again, and what others declared still holds.
  struct StoredRelation {
    Relation relation;
    int declaredBy;
  };

  /// An entry of the client stack, with a client of its own: the class may go before it does.
  struct ClassContext {
    explicit ClassContext(ZELClient const& caller) : client(caller), context(&client, 1) {}

    ZELClient client;
    ZELClientContext context;
  };

  int typeCount() const { return static_cast<int>(types_.size()); }
  std::shared_ptr<MAbstractType> typeOf(int classID) const {
    return record(classID) ? types_[classID] : nullptr;
  }
  /// Raises VELKOR:dispatcher:InvalidObjtagReuse if the class has a record of another kind.
  template <class Record, class... Args>
  Record& getOrCreateType(int classID, Args... args);
  MOOPSType& getOrCreateOldStyleType(int classID);
  void initBuiltinTypes();
  void dropType(int classID);
  void dropAllTypes();

  void addSuperclassRelation(int classID, int superclassID);
  bool isSameOrAncestor(int ancestor, int classID) const;
  Relation getRelation(int a, int b) const;
  /// `a` declares it.
  bool setRelation(int a, int b, Relation relation);
  /// Erases the stored relations of `classID` in both orders: all of them, or only those that it
  /// declared itself.
  void eraseRelations(int classID, bool onlyItsOwn);

  Mfh_VELKOR_fn* lookupInType(int classID, int funcidx, std::uint32_t attributes,
                              droLookupFailure* failure);
  Mfh_VELKOR_fn* lookupMethodInHierarchy(int funcidx, int classID, std::uint32_t attributes,
                                         droLookupFailure* failure);
  /// Tells `classID` and every class below it that the folder of `definingClassID` has gained or
  /// lost the file of a method.
  void propagateMethodDefined(int classID, int definingClassID, int funcidx);
  void inheritOldStyleMethods(int classID, int superclassID);

  Mfh_opaque* findCachedStaticFunction(int funcidx);
  Mfh_opaque* makeConstructorHandle(int funcidx);
  Mfh_opaque* makeStaticHandle(int funcidx);

  qvArray* constructOldStyleObject(int classID, qvArray const* fields, int parentCount,
                                   qvArray const* const* parents);

  Mdispatcher* dispatcher_ = nullptr;
  tolDir currentFolder_{};  ///< As the records last searched it.
  std::shared_ptr<ClassNameRegistry> names_ = ClassNameRegistry::shared();
  std::vector<std::shared_ptr<MAbstractType>> types_;  ///< By class identifier.
  std::map<std::pair<int, int>, StoredRelation> relations_;
  std::vector<int> const emptyIDList_;
  OpaqueModulePtr<Mlm_opaque_static> staticModule_;  ///< Null while detached.
  std::deque<ClassContext> classContexts_;
};

}  // namespace zelo
