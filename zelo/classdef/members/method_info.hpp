#pragma once

// Methods whose bodies are functions of the language.
//
// An info knows where to look for its function, and keeps what it has found until the answer may
// have changed: until the path generation moves, the function's module is unloaded, or the place
// where it looked reports a change. Each kind of info supplies just that place.

#include <cstdint>
#include <memory>

#include <zelo/classes/generic/generic_members.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {

class MDefinedClassInfo;

/// The signature of a function file that nothing declares: any inputs, and any outputs.
std::unique_ptr<ZELMethodSignature> makeFileSignature();

class MScopedMethodInfo : public ZELGenericMethodI, private Mlm_LoadModuleClient<Mlm_VELKOR_fn> {
 public:
  /// Raises VELKOR:class:undefinedMethod if the function is not found. Tests no access.
  void invoke(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
              qvArray const** prhs) override;
  bool isLocked() const override { return false; }
  bool doesMethodOverrideAllSignatures() const override { return true; }

  /// The body as things stand now, or null.
  Mfh_VELKOR_fn* resolveFunction();

  /// The file of the body, or a remark that there is none; null if its module has no path.
  char const* getFilePath();

 protected:
  /// `scopeName` is the class or the package that the method belongs to.
  MScopedMethodInfo(ZELString name, ZELNameID scopeName,
                    std::unique_ptr<ZELMethodSignature> signature)
      : ZELGenericMethodI(std::move(name), std::move(signature)),
        scopeName_(std::move(scopeName)) {}

  ZELNameID const& scopeName() const { return scopeName_; }

  /// Keeps `function`, which may be null, as the body.
  void setFunction(Mfh_VELKOR_fn* function);

  /// Has the dispatcher drop the handle that it keeps for the dotted name of this method.
  void releaseFunctionHandle() const noexcept;

 private:
  virtual Mfh_VELKOR_fn* findFunction() = 0;
  /// Moves whenever findFunction may answer otherwise although the path is the same.
  virtual std::uint64_t changeCount() const { return 0; }
  /// The function whose file stands in for that of a missing body.
  virtual Mfh_VELKOR_fn* declaringFunction() { return nullptr; }

  void onModuleUnloaded() override;

  ZELNameID scopeName_;
  Mfh_VELKOR_fn* function_ = nullptr;
  std::uint64_t changeCountSeen_ = 0;
  std::uint32_t pathGeneration_ = 0;
};

/// Where a method of a class file comes from.
struct MethodSource {
  MDefinedClassInfo& classInfo;
  ZELNameID name;
  ZELString functionName;
  bool signatureOnly;  ///< The class file holds no body; its class folder may.
};

/// A method of a class file, or a file of the class folder in which that lies.
class MMethodInfo : public MScopedMethodInfo {
 public:
  MMethodInfo(MethodSource const& source, std::unique_ptr<ZELMethodSignature> signature);
  ~MMethodInfo() override;

  /// Raises VELKOR:class:abstractWithBody.
  void setAbstract(bool abstract) override;
  bool isSignatureOnly() const { return signatureOnly_; }

 protected:
  MDefinedClassInfo& classInfo() const { return classInfo_; }

 private:
  Mfh_VELKOR_fn* findFunction() final;
  std::uint64_t changeCount() const final;
  Mfh_VELKOR_fn* declaringFunction() final;

  MDefinedClassInfo& classInfo_;
  ZELString functionName_;
  bool signatureOnly_;
};

}  // namespace zelo
