#pragma once

#include <cstdint>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include <zelo/host/drosk.hpp>

namespace zelo {

class Mobject_system_impl;

inline constexpr std::uint32_t kAnyAttributes = Mtypeidx_attributes::kAny;

/// `failure` may be null.
inline void reportLookupFailure(droLookupFailure* failure, int classID, std::uint32_t attributes) {
  if (failure) *failure = {false, classID, attributes};
}

/// What a listing of methods is to hold.
struct MethodListing {
  bool full;           ///< Texts for the methods, and the methods of old-style superclasses.
  bool markInherited;  ///< In those texts, the class that an inherited method comes from.
  int depth;           ///< How far above the class that was asked for this one is.
  bool heterogeneous;  ///< Only the methods that an array of unlike objects has.
};

inline constexpr char kInheritedFromText[] = "  % Inherited from ";

/// What the object system knows about one class identifier. Functions are named by their indexes.
class MAbstractType : boost::noncopyable {
 public:
  enum class Kind { Builtin, OldStyle, Opaque };

  struct InheritedMethod {
    int funcidx;
    int definingClassID;
  };

  virtual ~MAbstractType() = default;

  Kind kind() const { return kind_; }
  int classID() const { return classID_; }
  /// An interned text.
  char const* className() const { return className_; }

  unsigned instanceCount() const { return instanceCount_; }
  void instanceCreated() { ++instanceCount_; }
  /// An object that is older than the record was never counted in it.
  void instanceDestroyed() {
    if (instanceCount_ > 0) --instanceCount_;
  }

  /// Adds a function that the dispatcher supplies for the class. It stays the dispatcher's.
  virtual void addBuiltinImplementation(Mfh_VELKOR_fn* /*implementation*/) {}
  /// Whether a call of `name`, the class's own, may construct an object.
  virtual bool isConstructorName(char const* /*name*/) const { return true; }
  /// Notes a file that was found in a folder of the class. The texts are interned.
  virtual void addMethodFile(int /*funcidx*/, char const* /*extension*/,
                             char const* /*directory*/) {}
  /// The folder of this class or of an ancestor has a file for the method. True when that
  /// concerns the subclasses too.
  virtual bool methodDefined(int /*definingClassID*/, int /*funcidx*/) { return true; }
  /// Forgets what the method was resolved to.
  virtual void invalidateMethod(int /*funcidx*/) {}
  /// Has every method file that a search found searched for again when next needed: the search
  /// rests on the current folder, which has changed.
  virtual void forgetFoundMethodFiles() {}

  /// The dispatcher's own implementation, whatever files there are; or null.
  virtual Mfh_VELKOR_fn* lookupBuiltin(int /*funcidx*/, std::uint32_t /*attributes*/) {
    return nullptr;
  }
  /// The method as this record knows it, or null. `failure` may be null.
  virtual Mfh_VELKOR_fn* lookupMethodInType(int funcidx, std::uint32_t attributes,
                                            droLookupFailure* failure) = 0;
  /// What lookupMethodInType would answer, when the record has it at hand and can answer without
  /// running any code (no loading, no finding of files); else null.
  virtual Mfh_VELKOR_fn* knownMethodInType(int /*funcidx*/) const { return nullptr; }

  /// Appends the methods to `methods`.
  virtual void listMethods(std::vector<droMethodDescription>& methods, MethodListing listing) = 0;
  /// The methods that a new subclass gets.
  virtual std::vector<InheritedMethod> getInheritedMethods() const { return {}; }
  /// The class's own methods.
  virtual std::vector<int> getMethodIndexes() { return {}; }
  /// A new table of signatures; [] for a class that has none.
  virtual qvArray* methodsCell(bool /*heterogeneous*/) { return qvCreateDoubleMatrix_730(0, 0); }
  /// Whether the class is one of this library's.
  virtual bool isObjectSystemClass() { return false; }

  /// The direct relatives in the order in which they were added. The object system keeps both
  /// sides in step.
  std::vector<int> superclasses;
  std::vector<int> subclasses;

 protected:
  MAbstractType(Kind kind, Mobject_system_impl& hook, int classID);

  Mobject_system_impl& hook() const { return hook_; }

  /// Calls addMethodFile for each function file in the class's folders on the path.
  void readClassFolders();
  /// Appends those of getMethodIndexes that `methods` lacks and a user should see.
  void collectMethodDescriptions(std::vector<droMethodDescription>& methods, MethodListing listing);

 private:
  Kind kind_;
  Mobject_system_impl& hook_;
  int classID_;
  char const* className_;
  unsigned instanceCount_ = 0;
};

}  // namespace zelo
