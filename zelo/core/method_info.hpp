#pragma once

#include <memory>

#include <zelo/core/iterator.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// The inputs and outputs of a method, each with a name and the name of its data type. It must be
/// complete before its method is added to a class.
class ZELO_API ZELMethodSignature : public HostAllocated {
 public:
  /// A new, empty signature, which the caller owns. Defined in zelo/classes.
  static ZELMethodSignature* createMethodSignature();

  virtual ~ZELMethodSignature() = default;

  virtual int getNumInputs() const = 0;
  virtual int getMinNumInputs() const = 0;
  virtual int getNumOptionalInputs() const = 0;
  virtual int getNumOutputs() const = 0;
  virtual Enumeration<ZELNameID> getInputTypes() const = 0;
  /// Past the end of a variable list, the type of its last entry.
  virtual ZELNameID const& getInputType(int index) const = 0;
  virtual Enumeration<ZELNameID> getOutputTypes() const = 0;
  virtual ZELNameID const& getOutputType(int index) const = 0;
  virtual Enumeration<ZELString> getInputNames() const = 0;
  virtual Enumeration<ZELString> getOutputNames() const = 0;
  /// Whether the last input, or output, stands for any number of them.
  virtual bool isVarargin() const = 0;
  virtual bool isVarargout() const = 0;
  /// Compares the types and the two flags, not the names or what is optional.
  virtual bool isEqual(ZELMethodSignature const* other) const = 0;

  /// Unnamed inputs are called rhs0, rhs1, ..., and unnamed outputs lhs0, lhs1, ...
  virtual void addInput(ZELNameID const& type) = 0;
  virtual void addNamedInput(ZELNameID const& type, ZELString const& name) = 0;
  virtual void addOutput(ZELNameID const& type) = 0;
  virtual void addNamedOutput(ZELNameID const& type, ZELString const& name) = 0;
  virtual void setVarargin() = 0;
  virtual void setNumOptionalInputs(int count) = 0;
  virtual void setVarargout() = 0;
};

/// Describes and runs one method, constructor or package function. Once added to a class it
/// belongs to its meta.method object. Texts that it returns are its own; null means none.
class ZELO_API ZELMethodInfo : public HostAllocated {
 public:
  virtual ~ZELMethodInfo() = default;

  virtual char const* getName() const = 0;
  virtual char const* getDescription() const { return nullptr; }
  virtual char const* getDetailedDescription() const { return nullptr; }
  virtual MemberAccess getMemberAccess() const { return MemberAccess::Public; }
  virtual ZELMethodSignature const* getMethodSignature() const = 0;

  /// Runs the method for `caller`. `*nlhs` says how many outputs are wanted, and may be changed
  /// to how many there are. The inputs stay the caller's, and the outputs become the caller's.
  /// Each slot holds the ZELValue of the signature's type: an array for the array types, but for
  /// example a `char*` for "string". A constructor finds its object in `plhs[0]`.
  virtual void invoke(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
                      qvArray const** prhs) = 0;

  /// Whether the first argument, rather than the dominant one, chooses the class.
  virtual bool isFirstArgDispatch() const { return true; }
  virtual bool isStatic() const { return false; }
  virtual bool isAbstract() const { return false; }
  virtual bool isSealed() const { return false; }
  /// The opposite of the attribute Hidden.
  virtual bool isVisible() const { return true; }
  /// Whether the info is deleted with its meta-object.
  virtual bool isDestructible() const { return true; }
  virtual bool isLocked() const { return true; }
  /// Whether it hides every inherited method of its name, and not just one of equal signature.
  virtual bool doesMethodOverrideAllSignatures() const { return false; }
};

/// A method info that lacks only invoke. The derived class's constructor fills the signature.
class ZELO_API ZELMethodBase : public ZELMethodInfo {
 public:
  /// `description` is not copied, and must outlive the info.
  ZELMethodBase(ZELNameID definingClass, ZELNameID name, MemberAccess access,
                char const* description);

  char const* getName() const override { return name_.c_str(); }
  char const* getDescription() const override { return description_; }
  MemberAccess getMemberAccess() const override { return access_; }
  ZELMethodSignature const* getMethodSignature() const override { return signature_.get(); }

  /// The instance data of the defining class in the first object of `array`, or null.
  void* getObject(ZELValue array) const;

 protected:
  ZELMethodSignature& signature() { return *signature_; }

 private:
  ZELNameID definingClass_;
  ZELNameID name_;
  MemberAccess access_;
  char const* description_;
  std::unique_ptr<ZELMethodSignature> signature_;
};

/// The instance data of `className` in the first object of `array`, or null.
ZELO_API void* zeloGetScalarObjectValue(ZELNameID const& className, ZELValue array);

/// The body of a generic method.
class ZELO_API ZELMethodImpl {
 public:
  virtual ~ZELMethodImpl() = default;
  /// As ZELMethodInfo::invoke.
  virtual void invoke(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
                      qvArray const** prhs) = 0;
};

/// The methods of one name.
class ZELO_API ZELMethodList {
 public:
  virtual ~ZELMethodList() = default;
  /// Their meta.method objects.
  virtual ZELIterator getMethods() const = 0;
};

/// Chooses among the native methods of one name, for a package that has its own rule.
class ZELO_API ZELMethodSelector {
 public:
  virtual ~ZELMethodSelector() = default;
  /// The info of one of `candidates`, which are meta.method objects, or null.
  virtual ZELMethodInfo* selectMethod(ZELIterator const& candidates, int nlhs, int nrhs,
                                      qvArray const* const* prhs, bool isStatic) const = 0;
};

}  // namespace zelo
