/*
 * Serves lookups and listings for an opaque class through one load module, made by ensureModule on
 * first use and kept until clearModule can drop it. A null module means that the class cannot be
 * found, and the callers pass that on as null, false or an empty listing.
 */
#include <cstring>
#include <utility>

#include <zelo/core/scope.hpp>
#include <zelo/dispatch/hook.hpp>
#include <zelo/dispatch/opaque/function_handles.hpp>
#include <zelo/dispatch/records/opaque_type.hpp>

namespace zelo {

Mlm_opaque* MOpaqueType::ensureModule() {
  if (loadModule_ || !hook().dispatcher()) return loadModule_.get();
  // While this is set, clearOpaqueClass leaves the record alone, so loading the class cannot
  // delete the object that is running here.
  ScopedValue const busy(moduleBeingCreated_, true);
  QvArrayHolder classArray = QvArrayHolder::persistent(qvCreateClassArray(className()));
  // Finding the class may have come back here.
  if (classArray && !loadModule_) {
    loadModule_.reset(
        new Mlm_opaque(*hook().dispatcher(), className(), classID(), std::move(classArray)));
  }
  return loadModule_.get();
}

void MOpaqueType::clearModule() {
  // A module whose clear() answers false is kept, and later lookups go on using it.
  if (loadModule_ && loadModule_->clear()) loadModule_.reset();
}

bool MOpaqueType::isConstructorName(char const* name) const {
  // A name with a dot, such as "pkg.Name", passes even when the class is not marked constructible.
  return constructible_ || std::strchr(name, '.');
}

Mfh_VELKOR_fn* MOpaqueType::lookupMethodInType(int funcidx, std::uint32_t,
                                               droLookupFailure* failure) {
  Mlm_opaque* const module = ensureModule();
  if (!module) return nullptr;
  Mfh_VELKOR_fn* const method = module->lookupMethod(funcidx);
  if (!method) reportLookupFailure(failure, classID(), kAnyAttributes);
  return method;
}

Mfh_VELKOR_fn* MOpaqueType::knownMethodInType(int funcidx) const {
  // Looks only at a module that exists already, so asking never loads the class.
  return loadModule_ ? loadModule_->find(funcidx) : nullptr;
}

void MOpaqueType::listMethods(std::vector<droMethodDescription>& methods, MethodListing listing) {
  if (Mlm_opaque* const module = ensureModule()) module->listMethods(methods, listing);
}

qvArray* MOpaqueType::methodsCell(bool heterogeneous) {
  Mlm_opaque* const module = ensureModule();
  return module ? module->methodsCell(heterogeneous) : nullptr;
}

bool MOpaqueType::isObjectSystemClass() {
  Mlm_opaque const* const module = ensureModule();
  return module && module->isObjectSystemClass();
}

}  // namespace zelo
