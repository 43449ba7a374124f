#pragma once

// The dispatcher calls only its own function handles, and each of those belongs to a load module.
// These two modules stand for no file: they own the handles that lead to opaque classes.

#include <memory>
#include <unordered_map>
#include <vector>

#include <zelo/core/array_holder.hpp>
#include <zelo/core/memory.hpp>
#include <zelo/dispatch/records/abstract_type.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {

class Mfh_opaque;

inline constexpr char kStaticFunctionText[] = "static method or package function";

/// By function index.
using MFunctionHandles = std::unordered_map<int, Mfh_opaque*>;

/// Tells the dispatcher, and deletes a handle of one of these modules, which must not be running.
void deleteFunctionHandle(Mfh_VELKOR_fn* handle);

class Mlm_opaque_base : public Mlm_VELKOR_fn, public HostAllocated {
 public:
  ~Mlm_opaque_base() override { freeFunctionHandles(); }

  Mlm_kind get_kind() const final { return Mlm_KIND_OPAQUE; }
  void loadContents() final {}
  void freeFunctionHandles() final;

  /// Null when the module has no handle for the function.
  Mfh_opaque* find(int funcidx) const {
    auto const entry = table_.find(funcidx);
    return entry == table_.end() ? nullptr : entry->second;
  }

 protected:
  /// `name` is interned, or null.
  Mlm_opaque_base(Mdispatcher& dispatcher, char const* name);

 private:
  friend Mfh_opaque;

  MFunctionHandles table_;
};

/// Gives a module up. It is deleted at once or, if one of its functions runs, when that returns.
struct RetireModule {
  void operator()(Mlm_opaque_base* module) const noexcept;
};

template <class Module>
using OpaqueModulePtr = std::unique_ptr<Module, RetireModule>;

/// Holds the constructors, static methods and package functions of all classes.
class Mlm_opaque_static final : public Mlm_opaque_base {
 public:
  explicit Mlm_opaque_static(Mdispatcher& dispatcher) : Mlm_opaque_base(dispatcher, nullptr) {}
};

/// Holds the methods of one class.
class Mlm_opaque final : public Mlm_opaque_base {
 public:
  /// `classArray` is persistent.
  Mlm_opaque(Mdispatcher& dispatcher, char const* className, int classID, QvArrayHolder classArray);

  /// The handle of a method, made when first asked for. Null if the class has no such method; a
  /// constructor is none.
  Mfh_VELKOR_fn* lookupMethod(int funcidx);
  /// What the class says about its method `name`; empty if it has none.
  QvArrayHolder findMethodDescription(char const* name) const;

  /// Whether the class is one of this library's.
  bool isObjectSystemClass() const;
  /// A new table of the class's methods.
  qvArray* methodsCell(bool heterogeneous);
  void listMethods(std::vector<droMethodDescription>& methods, MethodListing listing);

 private:
  Mfh_VELKOR_fn* createMethodHandle(int funcidx, QvArrayHolder description);

  QvArrayHolder classArray_;
  int classID_;
  int constructorIndex_;
};

/// The end of a dotted name: what follows its last dot, or all of it if nothing does.
char const* lastNameComponent(char const* name);

}  // namespace zelo
