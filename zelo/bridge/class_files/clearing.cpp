// Clearing one class can free the objects that kept another, so the work goes in passes until one
// clears nothing. Each walks a snapshot, and looks again at whatever is in it: destroying a class
// runs delete methods, and may take other classes along.

#include <vector>

#include <zelo/bridge/class_files/clearing.hpp>
#include <zelo/bridge/startup.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/package/package_object.hpp>
#include <zelo/classes/package/registry.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/meta_casts.hpp>

namespace zelo {
namespace {

/// False if the meta-object refuses.
bool destroy(ZELInterface& metaObject, ZELClient const client = {}) {
  metaObject.destroy(&client);
  return metaObject.isDestroyed();
}

/// A superclass goes unmentioned: its subclasses are reported for it.
void warnOfInstances(ZELClassI const* cls) {
  if (!cls || cls->isLocked() || !cls->subclasses().empty()) return;
  issueMessageWarning("VELKOR:ClassInstanceExists", Message::ERR_ZELO_WARNING_CLEAR_CLASSES,
                      cls->getName());
}

ZELClassI* classOf(ZELInterface const* metaClass) { return toClassObject(zeliToClass(metaClass)); }

bool clearGlobalClasses(bool warn) {
  bool cleared = false;
  for (ZELInterfacePtr const& metaClass : getGlobalClasses()) {
    ZELClassI* const cls = classOf(metaClass);
    if (!cls || cls->isLocked()) continue;
    if (!cls->hasInstancesBeyondHeld()) {
      cleared |= destroy(*metaClass, *cls->client());
    } else if (warn) {
      warnOfInstances(cls);
    }
  }
  return cleared;
}

/// Clears what is in the package, and then the package itself if nothing is left.
bool clearWholePackage(ZELInterface& metaPackage, bool warn) {
  ZELPackage* package = zeliToPackage(&metaPackage);
  if (!package) return false;
  bool const cleared = clearPackage(package, warn);
  package = zeliToPackage(&metaPackage);
  return (package && !package->isInUse() && destroy(metaPackage)) || cleared;
}

bool clearTopLevelPackages(bool warn) {
  std::vector<ZELInterfacePtr> packages = collect(getGlobalPackages());
  std::erase_if(packages, [](auto const& package) { return !package->getParent().isNULL(); });
  bool cleared = false;
  for (ZELInterfacePtr const& package : packages) cleared |= clearWholePackage(*package, warn);
  return cleared;
}

bool clearOnce(bool warn) {
  bool const clearedClasses = clearGlobalClasses(warn);
  return clearTopLevelPackages(warn) || clearedClasses;
}

}  // namespace

bool clearPackage(ZELPackage* package, bool warn) {
  bool cleared = false;
  for (ZELInterfacePtr const& subPackage : collect(package->getPackages())) {
    cleared |= clearWholePackage(*subPackage, false);
  }
  for (ZELInterfacePtr const& metaClass : collect(package->getClasses())) {
    ZELClassI* const cls = classOf(metaClass);
    if (cls && clearClassIfUnused(cls)) {
      cleared = true;
    } else if (warn) {
      warnOfInstances(classOf(metaClass));
    }
  }
  for (ZELInterfacePtr const& metaFunction : collect(package->getFunctions())) {
    ZELMethodInfo* const function = zeliToMethod(metaFunction);
    if (!function || function->isLocked()) continue;
    toPackageObject(package)->removeFunctionFromMethodTable(function);
    cleared |= destroy(*metaFunction);
  }
  return cleared;
}

void clearUnusedClasses() {
  do {
    while (clearOnce(false)) continue;
  } while (clearOnce(true));
  notifyClassDefinitionsChanged();
}

}  // namespace zelo
