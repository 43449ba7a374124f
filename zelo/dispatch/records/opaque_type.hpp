#pragma once

#include <zelo/dispatch/opaque/load_modules.hpp>
#include <zelo/dispatch/records/abstract_type.hpp>

namespace zelo {

/// A class whose objects live in opaque arrays: one of ours, or of another bridge of the host. It
/// answers through a load module that it makes when first asked, which may load the class.
class MOpaqueType final : public MAbstractType {
 public:
  static constexpr Kind kKind = Kind::Opaque;

  MOpaqueType(Mobject_system_impl& hook, int classID, bool constructible)
      : MAbstractType(kKind, hook, classID), constructible_(constructible) {}

  void setConstructible(bool constructible) { constructible_ = constructible; }
  bool isModuleBeingCreated() const { return moduleBeingCreated_; }
  /// Drops the module, unless it is in use.
  void clearModule();

  bool isConstructorName(char const* name) const override;
  Mfh_VELKOR_fn* lookupMethodInType(int funcidx, std::uint32_t attributes,
                                    droLookupFailure* failure) override;
  Mfh_VELKOR_fn* knownMethodInType(int funcidx) const override;
  void listMethods(std::vector<droMethodDescription>& methods, MethodListing listing) override;
  /// Null for a class that cannot be found.
  qvArray* methodsCell(bool heterogeneous) override;
  bool isObjectSystemClass() override;

 private:
  /// Null for a class that cannot be found.
  Mlm_opaque* ensureModule();

  OpaqueModulePtr<Mlm_opaque> loadModule_;
  bool moduleBeingCreated_ = false;
  bool constructible_;
};

}  // namespace zelo
