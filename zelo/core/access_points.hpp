#pragma once

// How the host's compiler and its external modules reach the library. Both are defined in
// zelo/bridge.

#include <cstddef>
#include <cstdint>
#include <string>

#include <zelo/core/class_info.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/core/visitor.hpp>
#include <zelo/host/qv.hpp>

class Mfh_VELKOR_fn;

namespace zelo {

/// What compiled code may assume about a property of a class from a file.
struct ZELPropertyJITInfo {
  enum class Kind : std::int32_t {
    Unknown = 0,
    Scalar = 1,            ///< One number of `hostClass`.
    Array = 2,             ///< An array whose elements are of no registered type.
    ArrayOfKnownType = 3,  ///< An array whose elements are.
  };

  ZELNameID definingClass;  ///< Null if nothing is known.
  qvClassID hostClass = kQvNone;
  std::int64_t offset = 0;  ///< Of the value's word, in the defining class's instance data.
  Kind kind = Kind::Unknown;
  bool directGet = false;  ///< Compiled code may read the word itself.
  bool directSet = false;
  bool constant = false;
};

/// The host's compiler, which wants to know when what it has learnt about classes is stale.
///
/// The statics are what it can learn. They load no class, and for a class or member that does not
/// exist they answer false, 0, null or the null name.
class ZELO_API ZELJITInterface {
 public:
  /// Makes `jit`, which stays the caller's, the one that is told. It replaces any other.
  static void registerZELJITInterface(ZELJITInterface* jit);
  /// From now on nobody is told, whatever the argument.
  static void deregisterZELJITInterface(ZELJITInterface* jit);

  static ZELNameID getClassID(char const* name);
  static ZELNameID getZeloID(qvClassID dispatcherID);
  static qvClassID getDispatcherID(ZELNameID const& cls);
  static char const* getNameFromClassID(ZELNameID const& cls) { return cls.c_str(); }
  /// The class that the path of a class file or a method file implies.
  static std::string getClassNameFromPath(char const* path);
  static bool isClassZELO(ZELNameID const& cls);
  static bool isClassHandle(ZELNameID const& cls);
  static bool isClassHeterogeneous(ZELNameID const& cls);
  /// Whether `other` is `cls` or one of its ancestors.
  static bool isSubclass(ZELNameID const& cls, ZELNameID const& other);
  /// The first of `a` and its ancestors, depth first, from which `b` derives.
  static ZELNameID findMostSpecificCommonAncestor(ZELNameID const& a, ZELNameID const& b);
  static void visitProperties(ZELNameID const& cls, ZELVisitor<ZELPropInfo*>* visitor);
  static void visitMethods(ZELNameID const& cls, ZELVisitor<ZELMethodInfo*>* visitor);

  static bool isArrayZELO(qvArray const* array);
  /// Whether the array's class is exactly `cls`.
  static bool isArrayHomogeneous(qvArray const* array, ZELNameID const& cls);
  static bool isArrayHandle(qvArray const* array);
  /// The instance data of `cls` in an element; the null name stands for the object's own class.
  /// Null unless the object is of that class, whatever `check` says: data are never given out for
  /// a class that they are not of.
  static void* getObjectBasePointer(qvArray* array, std::size_t index, ZELNameID const& cls,
                                    bool check);
  /// How far into an object of `cls` the word with the instance data of `base` lies.
  static std::size_t getClassOffset(ZELNameID const& cls, ZELNameID const& base);

  static ZELNameID getPropertyID(ZELNameID const& cls, char const* name);
  static ZELPropertyJITInfo getPropertyInfo(ZELNameID const& cls, ZELNameID const& property);
  /// Whether code of `caller`, which may be null, may get and set the property. Never raises.
  static void getPropertyAccess(ZELNameID const& cls, ZELNameID const& property,
                                Mfh_VELKOR_fn const* caller, bool& getAllowed, bool& setAllowed);
  /// Whether the property of that element comes from a file, and has no get, or no set, method.
  static void isDirectAccessAllowed(qvArray* array, std::size_t index, ZELNameID const& property,
                                    bool& directGet, bool& directSet);
  /// Where a Constant property keeps its value, as long as its class lasts.
  static qvArray** getStaticPropertyPointer(ZELNameID const& cls, ZELNameID const& property);
  /// A copy of `value` in the form that a property stores, which the caller owns, and the end of
  /// such a copy.
  static qvArray* copyArrayForPropertyValue(qvArray* value);
  static void destroyPropertyValueArray(qvArray* value);

  /// The function of the language that `caller`, which may be null, reaches through the
  /// dispatcher's `handle` to a method or a package function; null unless there is exactly one.
  static Mfh_VELKOR_fn* getMFunctionFromOpaque(Mfh_VELKOR_fn* handle, Mfh_VELKOR_fn* caller);

  virtual ~ZELJITInterface() = default;
  /// A class was cleared, changed or defined anew.
  virtual void classDefinitionsChanged() = 0;
  /// The library never calls this.
  virtual void functionDefinitionsChanged() = 0;
};

/// The module of a class that is implemented in an external module. When it gains its first user
/// or loses its last, it calls the module's function without arguments.
class ZELO_API WopinFileInterface : public ZELModule {
 public:
  /// The interface to the external module `name`, which the caller owns.
  static WopinFileInterface* create(char const* name);

  /// True until clearStateFlag.
  virtual bool getStateFlag() const = 0;
  /// For the module's function: during such a call, locks or unlocks the module in memory.
  virtual void applyLockState() = 0;
  virtual void clearStateFlag() = 0;
};

}  // namespace zelo
