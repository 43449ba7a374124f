#pragma once

// Bases of the library's own classes, methods and properties, so that each of them reads as a
// declaration and a body:
//
//   struct HandleIsvalidMI final : NativeMethodInfo {
//     HandleIsvalidMI()
//         : NativeMethodInfo({.name = "isvalid", .isSealed = true},
//                            {.inputs = {{"obj", "handle"}}, .outputs = {{"validity", "logical"}}})
//                            {}
//     void run(MethodCall const& call) override;
//   };

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <span>

#include <zelo/core/class_info.hpp>
#include <zelo/core/method_info.hpp>
#include <zelo/core/prop_info.hpp>

namespace zelo {

struct Parameter {
  char const* name;  ///< Null for the numbered default.
  ZELNameID type;
};

/// A signature as a declaration. It borrows its lists, so it is only good as an argument.
struct SignatureDeclaration {
  std::initializer_list<Parameter> inputs = {};
  std::initializer_list<Parameter> outputs = {};
  int optionalInputs = 0;
  bool varargin = false;
  bool varargout = false;
};

std::unique_ptr<ZELMethodSignature> makeSignature(SignatureDeclaration const& declaration);

/// Takes any inputs and gives any outputs: "varargin" and "varargout", both of type "any".
std::unique_ptr<ZELMethodSignature> makeCatchAllSignature();

/// The arguments of ZELMethodInfo::invoke.
struct MethodCall {
  ZELClient const* caller;
  int* nlhs;
  qvArray** plhs;
  int nrhs;
  qvArray const** prhs;

  std::span<qvArray const*> inputs() const { return {prhs, static_cast<std::size_t>(nrhs)}; }
  /// An input of the type "string".
  char const* text(int index) const { return ZELValue(prhs[index]).as<char const*>(); }

  /// Hands `value`, of the signature's first output type, to the caller.
  void setResult(ZELValue value) const {
    plhs[0] = value.as<qvArray*>();
    *nlhs = std::max(*nlhs, 1);
  }
};

struct MethodAttributes {
  ZELString name;
  char const* description = nullptr;
  MemberAccess access = MemberAccess::Public;
  bool isFirstArgDispatch = true;
  bool isStatic = false;
  bool isAbstract = false;
  bool isSealed = false;
  bool isVisible = true;
  bool overridesAllSignatures = false;
};

class NativeMethodInfo : public ZELMethodInfo {
 public:
  NativeMethodInfo(MethodAttributes attributes, std::unique_ptr<ZELMethodSignature> signature)
      : attributes_(std::move(attributes)), signature_(std::move(signature)) {}
  NativeMethodInfo(MethodAttributes attributes, SignatureDeclaration const& signature)
      : NativeMethodInfo(std::move(attributes), makeSignature(signature)) {}

  char const* getName() const override { return attributes_.name; }
  char const* getDescription() const override { return attributes_.description; }
  MemberAccess getMemberAccess() const override { return attributes_.access; }
  ZELMethodSignature const* getMethodSignature() const override { return signature_.get(); }
  bool isFirstArgDispatch() const override { return attributes_.isFirstArgDispatch; }
  bool isStatic() const override { return attributes_.isStatic; }
  bool isAbstract() const override { return attributes_.isAbstract; }
  bool isSealed() const override { return attributes_.isSealed; }
  bool isVisible() const override { return attributes_.isVisible; }
  bool doesMethodOverrideAllSignatures() const override {
    return attributes_.overridesAllSignatures;
  }

  void invoke(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
              qvArray const** prhs) final {
    run({caller, nlhs, plhs, nrhs, prhs});
  }

 private:
  virtual void run(MethodCall const& call) = 0;

  MethodAttributes attributes_;
  std::unique_ptr<ZELMethodSignature> signature_;
};

struct ClassAttributes {
  char const* name;
  char const* description = nullptr;
  bool isHandle = true;
  bool isHidden = false;
  bool isAbstract = false;
  bool isSealed = false;
  bool isConstructedOnLoad = true;
  bool isContainmentAllowed = false;  ///< In and of every class.
  ZELConnectivity connectivity = ZELConnectivity::None;
  MemberAccess connectAccess = MemberAccess::Public;
};

/// Lacks only populateClass. Its objects have no data, and anybody may delete them.
class BuiltinClassInfo : public ZELClassInfo {
 public:
  explicit BuiltinClassInfo(ClassAttributes const& attributes) : attributes_(attributes) {}

  char const* getName() const override { return attributes_.name; }
  char const* getDescription() const override { return attributes_.description; }
  void* createInstanceData(ZELInterface*) override { return nullptr; }
  void destroyInstanceData(ZELInterface*, void*) override {}
  bool isInstanceDestructible(ZELClient const*, ZELInterface*) override { return true; }
  bool isHandle() const override { return attributes_.isHandle; }
  bool isHidden() const override { return attributes_.isHidden; }
  bool isAbstract() const override { return attributes_.isAbstract; }
  bool isSealed() const override { return attributes_.isSealed; }
  bool isConstructedOnLoad() const override { return attributes_.isConstructedOnLoad; }
  bool canOtherClassContainThisClass(ZELNameID const&) const override {
    return attributes_.isContainmentAllowed;
  }
  bool canThisClassContainOtherClass(ZELNameID const&) const override {
    return attributes_.isContainmentAllowed;
  }
  ZELConnectivity getConnectivity() const override { return attributes_.connectivity; }
  MemberAccess getConnectAccess() const override { return attributes_.connectAccess; }

 private:
  ClassAttributes attributes_;
};

struct PropertyAttributes {
  char const* name;
  char const* type;
  char const* description = nullptr;
  MemberAccess getAccess = MemberAccess::Public;
  MemberAccess setAccess = MemberAccess::Public;
  std::uint32_t flags = ZELPropT::kUsualFlags;
};

/// Lacks only getValue, which makes a new value for each read. A write is refused with
/// VELKOR:class:SetProhibited unless setValue is overridden.
class BuiltinPropInfo : public ZELPropT {
 public:
  /// The type is a global one, or else one of the package of `definingClass`.
  BuiltinPropInfo(ZELNameID const& definingClass, PropertyAttributes const& attributes);

  void setValue(ZELInterface* object, ZELValue value) override;
  void releaseValue(ZELInterface* object, ZELValue value) override;
};

}  // namespace zelo
