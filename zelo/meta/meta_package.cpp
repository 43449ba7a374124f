// The class meta.package.

#include <vector>

#include <zelo/classes/package/package_object.hpp>
#include <zelo/classes/package/registry.hpp>
#include <zelo/classes/package/upcalls.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/meta/accessors.hpp>
#include <zelo/meta/schema.hpp>

namespace zelo {
namespace {

using PackageMembers = ZELPropReadOnlyTempArray<ZELPackageI>;

struct ZELPropReadOnlyTempArrayWithVisForClass final : PackageMembers {
  explicit ZELPropReadOnlyTempArrayWithVisForClass(ZELNameID const& metaClass)
      : PackageMembers(metaClass, "Classes", [](ZELPackageI& package) {
          loadAllClasses(&package);
          return package.getClasses();
        }) {}

  bool isListed(ZELPackageI& package, ZELInterface const& member) const override {
    ZELClass* const cls = zeliToClass(&member);
    return cls && !(isMetaPackage(&package) && cls->isHidden());
  }
};

struct ZELPropReadOnlyTempArrayWithVis final : PackageMembers {
  explicit ZELPropReadOnlyTempArrayWithVis(ZELNameID const& metaClass)
      : PackageMembers(metaClass, "Functions", [](ZELPackageI& package) {
          loadAllFunctions(&package);
          return package.getFunctions();
        }) {}

  bool isListed(ZELPackageI& package, ZELInterface const& member) const override {
    ZELMethodInfo const* const function = zeliToMethod(&member);
    return function && (function->isVisible() || !isMetaPackage(&package));
  }
};

using PackageContainerPI = ContainingPackageAccessor<ZELPackageI, &ZELPackageI::parent>;

/// Gives a 0-by-0 array for a name that no package has.
struct PackageFromNameMI final : NativeMethodInfo {
  PackageFromNameMI()
      : NativeMethodInfo(
            {.name = "fromName", .isStatic = true},
            {.inputs = {{nullptr, "string"}}, .outputs = {{nullptr, "meta.package"}}}) {}

  void run(MethodCall const& call) override {
    if (call.nrhs < 1) qvErrMsg(kQvTooFewInputs);
    ZELPackage* const package = ZELPackage::getPackage(call.text(0));
    call.setResult(package ? createPackageArray(package) : omCreateZELOEmpty(metaPackageClassID()));
  }
};

/// Lists the top-level packages that are loaded.
struct PackageGetAllPackagesMI final : NativeMethodInfo {
  PackageGetAllPackagesMI()
      : NativeMethodInfo({.name = "getAllPackages", .isStatic = true},
                         {.outputs = {{nullptr, "cell"}}}) {}

  void run(MethodCall const& call) override {
    std::vector<ZELInterfacePtr> packages = collect(getGlobalPackages());
    std::erase_if(packages, [](ZELInterface* entry) { return packageObjectOf(entry)->parent(); });
    call.setResult(createObjectColumn(packages));
  }
};

}  // namespace

void SchemaPackage::populateClass(ZELClass* cls, ZELClient const*) {
  addAccessor<ZELPropGenericGetID<ZELPackage>>(*cls, "Name", &ZELPackage::getNameID);
  addAccessor<ZELPropReadOnlyTempArrayWithVisForClass>(*cls);
  addAccessor<ZELPropReadOnlyTempArrayWithVis>(*cls);
  addAccessor<PackageMembers>(*cls, "Packages", &ZELPackageI::getAllPackages);
  addAccessor<PackageContainerPI>(*cls);
  cls->addMethod(new PackageFromNameMI);
  cls->addMethod(new PackageGetAllPackagesMI);
}

void SchemaPackage::destroyInstanceData(ZELInterface*, void* data) {
  auto* const package = static_cast<ZELPackage*>(data);
  if (!package) return;
  unlinkPackage(toPackageObject(package));
  if (package->isDestructible()) delete package;
}

bool SchemaPackage::isInstanceDestructible(ZELClient const*, ZELInterface* object) {
  ZELPackage* const package = zeliToPackage(object);
  return !package || !package->isInUse();
}

}  // namespace zelo
