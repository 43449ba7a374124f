// The inside of method calls: what a name leads to, and one call of that.

#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <boost/core/noncopyable.hpp>

#include <zelo/bridge/arrays/metadata.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/method_table.hpp>

namespace zelo {

class ZELPackageI;

/// The methods of one name in a class, or the functions of one name in a package. It only proves
/// that there was a candidate; the choice is made at each call.
///
/// A call works on a copy. Whatever the method does to the array that holds the record, such as
/// calling through it again, renewing it or destroying it, is then of no concern to the call.
class OpaqueMethodMetaData final : public OpaqueMetaData {
 public:
  OpaqueMethodMetaData(ZELClassI& cls, ZELNameID methodName, bool isStatic,
                       std::shared_ptr<MethodEntry const> entry);
  OpaqueMethodMetaData(ZELInterface& metaPackage, ZELNameID packageName, ZELNameID functionName);

  ZELNameID const& getMemberName() const override { return methodName_; }

  bool isStatic() const { return isStatic_; }
  bool isPackageFunction() const { return cls_ == nullptr; }
  bool isConstructor() const { return isConstructor_; }
  /// Whether the class comes from a class-definition file.
  bool isFromFile() const { return isFromFile_; }

  /// Whether the class or package has been cleared or changed since. The three below are then not
  /// to be asked.
  bool isStale() const;

  /// Null for a package function.
  ZELClassI* cls() const { return cls_; }
  /// Null for a method of a global class.
  ZELPackageI* package() const;
  /// Null for a function that has left its package.
  std::shared_ptr<MethodEntry const> entry() const;
  /// The same for a class's method without sharing it: it lasts as long as the record. Null for a
  /// package function.
  MethodEntry const* classEntry() const { return entry_.get(); }

 private:
  /// Records of methods compare as the class or package that they call into, whatever the name.
  bool isSameMember(OpaqueMetaData const& /*other*/) const override { return true; }

  ZELNameID methodName_;
  ZELInterfacePtr metaObject_;
  ZELClassI* cls_ = nullptr;
  /// Of a class only: a package loses functions without any sign of it.
  std::shared_ptr<MethodEntry const> entry_;
  std::uint32_t generation_ = 0;
  bool isStatic_ = false;
  bool isConstructor_ = false;
  bool isFromFile_ = false;
};

/// The record for an instance method of a class that is finalised; none if there is no such method
/// that `client` could call. A private method up the line counts for its own class's code only:
/// the caller's, unless `client` names another.
std::optional<OpaqueMethodMetaData> findInstanceMethods(ZELClassI& cls, ZELNameID const& name,
                                                        ZELClient const* client = nullptr);

/// What createMethodMetaDataArray puts in its array, for `client` as findInstanceMethods has it.
/// A static lookup reads the class's changed files anew; unless `isQuestion`, it is also a use of
/// the class by name, which tells the user of each that cannot be applied. A host that only asks
/// before its call, or of a name that nothing goes on to call, is told by the call
/// (invokeStaticMethod).
std::optional<OpaqueMethodMetaData> findMethods(ZELNameID const& className,
                                                ZELNameID const& methodName, bool isStatic,
                                                ZELClient const* client = nullptr,
                                                bool isQuestion = false);

struct CallRequest {
  qvArray const* object = nullptr;  ///< Goes before the inputs.
  int nlhs = 0;
  qvArray** plhs = nullptr;  ///< If null, an output that comes unasked is dropped.
  int nrhs = 0;
  qvArray const* const* prhs = nullptr;
  ZELClient const* client = nullptr;
  bool checkSealed = false;
};

/// What a call chooses among, as the choice needs to know it. It refers to what it is made from.
struct CallTarget {
  explicit CallTarget(OpaqueMethodMetaData const& methods)
      : className(methods.getClassName()),
        methodName(methods.getMemberName()),
        cls(methods.cls()),
        isStatic(methods.isStatic()),
        record(&methods) {}
  /// An instance method of a global class, which is called `className`.
  CallTarget(ZELClassI& cls, ZELNameID const& className, ZELNameID const& methodName)
      : className(className), methodName(methodName), cls(&cls) {}

  bool isPackageFunction() const { return cls == nullptr; }
  /// Null for a global class.
  ZELPackageI* package() const { return record ? record->package() : nullptr; }

  ZELNameID const& className;
  ZELNameID const& methodName;
  ZELClassI* cls;  ///< Null for a package function.
  bool isStatic = false;
  OpaqueMethodMetaData const* record = nullptr;
};

/// Chooses one of the methods and runs it; false if none takes the arguments. `methods` must not be
/// stale, and must not change meanwhile. With `keep`, the choice is kept for the next call of that
/// name and shape where it can be (see ResolvedCall).
bool runMethodCall(OpaqueMethodMetaData const& methods, CallRequest const& request,
                   bool keep = false);

/// Keeps a class from a file from being cleared for a scope. Accepts null.
class ClassLock : boost::noncopyable {
 public:
  explicit ClassLock(ZELClassI* cls);
  /// The same where the caller knows whether the class comes from a file.
  ClassLock(ZELClassI* cls, bool isFromFile) : cls_(isFromFile ? cls : nullptr) {
    if (cls_) lock();
  }
  ~ClassLock() {
    if (cls_) unlock();
  }

 private:
  void lock();
  void unlock();

  ZELClassI* cls_;
  /// A lock does not stop a faulty class from being discarded; this tells whether it has gone.
  ZELInterfacePtr metaObject_;
};

}  // namespace zelo
