// The interface through which the dispatcher asks every question about classes.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <zelo/host/qv.hpp>

#pragma GCC visibility push(default)

class Mdispatcher;
class Mfh_VELKOR_fn;
class Mfunction_handle;

namespace Quorvane {

class DeletionNotifier;

class DeletionListener {
 public:
  /// `notifier` is being destroyed, and its derived parts are gone: only its address is of use.
  virtual void notifierDeleted(DeletionNotifier* notifier) = 0;

  virtual ~DeletionListener() = default;
};

class DeletionNotifier {
 public:
  DeletionNotifier() = default;
  DeletionNotifier(DeletionNotifier const&) = delete;
  DeletionNotifier& operator=(DeletionNotifier const&) = delete;

  /// Tells the listeners.
  virtual ~DeletionNotifier();

  virtual void addDeletionListener(DeletionListener* listener);
  virtual void removeDeletionListener(DeletionListener* listener);

 private:
  std::vector<DeletionListener*> listeners_;
};

}  // namespace Quorvane

/// What a method is looked up for.
struct droCallRecord {
  int firstArgumentClass;  ///< A restricted method is found only if this is `classID`.
  int classID;             ///< The class to look in.
  std::uint32_t attributes;
};

/// Filled in by a lookup that finds nothing.
struct droLookupFailure {
  bool found;
  int classID;
  std::uint32_t attributes;  ///< Mtypeidx_attributes::kAny when none were used.
};

/// One line of a method listing.
struct droMethodDescription {
  int funcidx;
  char const* name;  ///< Interned; null until filled in.
  bool isStatic;

  /// By the name of the function index, then by `name`.
  bool operator<(droMethodDescription const& other) const;
};

/// Equality of two names, ignoring case.
struct droCaseInsensitivePredicate {
  bool operator()(char const* a, char const* b) const;
};

/// Classes are named by their class identifiers, functions by their function indices. The handles
/// that it answers stay its own, and are good until it is asked again.
class Mobject_system : public Quorvane::DeletionNotifier {
 public:
  /// From varnMalloc; a new-expression yields null when that fails.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  Mobject_system();
  ~Mobject_system() override;

  /// Raises "VELKOR:dispatcher:precedence": no argument's class dominates the others.
  [[noreturn]] static void precedenceError();

  /// The object must already be installed (Mdispatcher::set_object_system).
  virtual void attachDispatcher(Mdispatcher* dispatcher) = 0;
  virtual void detachDispatcher() = 0;

  virtual Mfunction_handle* lookupBuiltinForClass(int classID, int funcidx,
                                                  std::uint32_t attributes) = 0;
  virtual Mfunction_handle* lookupBuiltinForArguments(int funcidx, int nargs, qvArray** args,
                                                      droLookupFailure* failure) = 0;
  virtual Mfunction_handle* lookupMethod(int funcidx, droCallRecord const& call,
                                         droLookupFailure* failure) = 0;

  /// Makes the next call run with the access of that class.
  virtual void pushClassContext(char const* className) = 0;
  virtual void popClassContext() = 0;

  /// The identifier of a name, made if need be.
  virtual int registerClassName(char const* name) = 0;

  /// An interned text.
  virtual char const* getClassName(int classID) = 0;

  /// 0 for an unknown name.
  virtual int findClassID(char const* name) = 0;

  virtual void addBuiltinImplementation(Mfh_VELKOR_fn* implementation) = 0;

  /// The identifier of a class that exists, loading it if need be; else 0.
  virtual int ensureClassType(char const* name) = 0;

  /// Says what a file of a package or class folder is; false for any other file.
  virtual bool describeFile(char const* path, std::string& description) = 0;

  virtual void forgetPrecedence(int classID) = 0;

  /// A new array, the caller's.
  virtual qvArray* getMethodsCell(char const* className, bool heterogeneous) = 0;

  virtual std::vector<int> const& getSubclasses(int classID) = 0;
  virtual std::vector<int> const& getSuperclasses(int classID) = 0;
  virtual void removeSuperclass(int classID, int superclassID) = 0;

  /// The language's `class` function.
  virtual void callClassFunction(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) = 0;

  virtual void freeUnusedOldStyleTypes() = 0;

  /// Whether `a` is `b` or derives from it.
  virtual bool isa(int a, int b) = 0;
  virtual bool isFloatClass(int classID) = 0;
  virtual bool isIntegerClass(int classID) = 0;
  virtual bool isNumericClass(int classID) = 0;

  virtual void listClassMethods(char const* className, std::vector<droMethodDescription>& methods,
                                bool full, bool markInherited, int depth, bool heterogeneous) = 0;

  /// Each is false, and changes nothing, if `a` is `b` or the opposite is already recorded.
  virtual bool setInferior(int a, int b) = 0;
  virtual bool setSuperior(int a, int b) = 0;
  virtual bool isInferior(int a, int b) = 0;
  virtual bool isSuperior(int a, int b) = 0;

  /// A class folder gained or lost the file of that method.
  virtual void methodDefined(int classID, int funcidx) = 0;
  virtual void invalidateMethod(int classID, int funcidx) = 0;

  virtual int registerOpaqueClass(char const* name, bool constructible) = 0;
  virtual void setClassConstructible(char const* name, bool constructible) = 0;
  virtual void clearOpaqueClass(char const* name) = 0;
  virtual void addSuperclassByName(char const* className, char const* superclassName) = 0;
  virtual bool clearOpaqueModules() = 0;
  virtual void forgetStaticFunction(int funcidx) = 0;

  /// An old-style object was copied, or is being destroyed.
  virtual void arrayCreated(qvArray* array) = 0;
  virtual void arrayDestroyed(qvArray* array) = 0;
  virtual unsigned getInstanceCount(int classID) = 0;

  /// The constructor, static method or package function of that name, or null.
  virtual Mfunction_handle* lookupConstructorOrStatic(int funcidx) = 0;

  virtual void collectMethodCandidates(int funcidx, std::vector<Mfunction_handle*>& methods,
                                       droCallRecord const& call) = 0;
  virtual void collectOpaqueMethods(int funcidx, std::vector<Mfunction_handle*>& methods) = 0;

  virtual bool isObjectLayoutCurrent(qvArray* object) = 0;

  /// Whether any old-style class has live instances. `counts` may be null.
  virtual bool listInstances(bool print, qvArray** counts) = 0;

  virtual void tagOldStyleObject(qvArray* array, int classID) = 0;
  virtual bool isOpaqueClass(int classID) = 0;
  virtual bool isObjectSystemClass(int classID) = 0;
  virtual bool packageExists(char const* name) = 0;
  virtual bool isPackageFunction(char const* name) = 0;

  /// The stored spelling of a direct superclass whose name matches ignoring case, or null.
  virtual char const* findSuperclassName(int classID, char const* name) = 0;

  /// Whichever of `a` and `b` a depth-first walk from `classID` meets first; else 0.
  virtual int findNearerClass(int classID, int a, int b) = 0;
};

/// The object system installed in the main dispatcher; null when either is missing.
Mobject_system* droGetObjectSystem();

#pragma GCC visibility pop
