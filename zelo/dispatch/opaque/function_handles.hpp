#pragma once

// The dispatcher's handles to what an opaque class can run. Each holds an array that describes its
// function, and calls it through the callbacks of that array's opaque type.

#include <string>
#include <vector>

#include <zelo/core/array_holder.hpp>
#include <zelo/core/memory.hpp>
#include <zelo/dispatch/opaque/load_modules.hpp>

namespace zelo {

/// A new handle belongs to its module, where it takes the place of any for the same function.
class Mfh_opaque : public Mfh_VELKOR_fn, public HostAllocated {
 public:
  ~Mfh_opaque() override;

  bool describeForWhich(char const** path, char const** file, char const** text) final;
  void prepareCall() final {}
  void forwardToFileFunction(std::vector<int>& ids, std::vector<char const*>* names) final;
  qvArray* getHeldArray() final { return held_.get(); }

  bool isConstructor() const { return role_ == Role::Constructor; }

  /// A handle that ought to have been deleted while it ran is no longer active.
  bool isActive() const { return active_; }
  void deactivate() { active_ = false; }

 protected:
  enum class Role { FirstArgumentMethod, Method, Constructor, Static };

  /// `held` is persistent.
  Mfh_opaque(Role role, Mlm_opaque_base& module, int funcidx, int classID, QvArrayHolder held);

  qvOpaqueCallbacks const& callbacks() const { return qvGetCallbacks(held_.get()); }
  /// Replaces a held array that has become stale. Without a replacement it keeps the old one, and
  /// answers false.
  bool renewHeldArray(QvArrayHolder replacement);
  [[noreturn]] void raiseNoMatchingSignature() const;

  /// The file of the function, or the empty text.
  virtual std::string methodFile();
  /// What `which` shows as the function's place, and as its kind.
  virtual std::string placeText() { return methodFile(); }
  virtual std::string kindText() const = 0;

  /// The main function of the file at `path`, or null.
  Mfh_VELKOR_fn* mainFunctionOf(std::string const& path) const;
  /// Answers with the counts of `function`, or with the default ones if that is null.
  void countArgumentsAs(Mfh_VELKOR_fn* function, int* nargin, int* nargout);

 private:
  Role role_;
  bool active_ = true;
  MFunctionHandles& table_;
  QvArrayHolder held_;
};

/// A method of a class.
class Mfh_opaque_method : public Mfh_opaque {
 public:
  void dispatchCall(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) final;

 protected:
  using Mfh_opaque::Mfh_opaque;

 private:
  /// False when no signature of the method fits.
  virtual bool call(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) = 0;
  std::string kindText() const final;
};

/// A method that is chosen by its first argument.
class Mfh_opaque_dynamic final : public Mfh_opaque_method {
 public:
  Mfh_opaque_dynamic(Mlm_opaque& module, int funcidx, int classID, QvArrayHolder description)
      : Mfh_opaque_method(Role::FirstArgumentMethod, module, funcidx, classID,
                          std::move(description)) {}

 private:
  bool call(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) override;
};

/// A method that is chosen by its dominant argument.
class Mfh_opaque_dynamic_all_args final : public Mfh_opaque_method {
 public:
  Mfh_opaque_dynamic_all_args(Mlm_opaque& module, int funcidx, int classID,
                              QvArrayHolder description)
      : Mfh_opaque_method(Role::Method, module, funcidx, classID, std::move(description)) {}

 private:
  bool call(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) override;
};

class Mfh_opaque_constructor final : public Mfh_opaque {
 public:
  Mfh_opaque_constructor(Mlm_opaque_static& module, int funcidx, int classID,
                         QvArrayHolder classArray)
      : Mfh_opaque(Role::Constructor, module, funcidx, classID, std::move(classArray)) {}

  void dispatchCall(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) override;
  void narginout(int* nargin, int* nargout) override;

 private:
  std::string methodFile() override;
  std::string placeText() override;
  std::string kindText() const override;
};

/// A static method or a package function.
class Mfh_opaque_static final : public Mfh_opaque {
 public:
  Mfh_opaque_static(Mlm_opaque_static& module, int funcidx, QvArrayHolder method)
      : Mfh_opaque(Role::Static, module, funcidx, 0, std::move(method)) {}

  void dispatchCall(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) override;
  void narginout(int* nargin, int* nargout) override;

 private:
  std::string kindText() const override { return kStaticFunctionText; }
};

}  // namespace zelo
