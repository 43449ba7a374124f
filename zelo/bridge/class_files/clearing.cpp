// Clearing one class can free the objects that kept another, so the work goes in passes until one
// clears nothing. Each walks a snapshot, and looks again at whatever is in it: destroying a class
// runs delete methods, and may take other classes along. What that code makes is a use of its own:
// a class that it has made and used stays, or a delete method that makes its class again would keep
// the passes going for ever.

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

/// The classes that a clearing may take: those made up to its start, and those that were only read
/// since, as the last objects of a class that has gone looked up their delete methods in its file.
struct Clearing {
  std::uint64_t newest = ZELClassI::latestSerial();
  bool warn = false;

  bool mayTake(ZELClassI const* cls) const {
    return cls && (cls->serial() <= newest || !cls->isFinalizeStarted());
  }
};

bool clearPackageContents(ZELPackage& package, Clearing const& clearing);

bool clearGlobalClasses(Clearing const& clearing) {
  bool cleared = false;
  for (ZELInterfacePtr const& metaClass : getGlobalClasses()) {
    ZELClassI* const cls = classOf(metaClass);
    if (!clearing.mayTake(cls) || cls->isLocked()) continue;
    // Its end asks whether instances live beyond what the class holds, before anything and once
    // it has let go of its values, and is called off if they do.
    if (destroy(*metaClass, *cls->client())) {
      cleared = true;
    } else if (clearing.warn) {
      warnOfInstances(cls);
    }
  }
  return cleared;
}

/// Clears what is in the package, and then the package itself if nothing is left.
bool clearWholePackage(ZELInterface& metaPackage, Clearing const& clearing) {
  ZELPackage* package = zeliToPackage(&metaPackage);
  if (!package) return false;
  bool const cleared = clearPackageContents(*package, clearing);
  package = zeliToPackage(&metaPackage);
  return (package && !package->isInUse() && destroy(metaPackage)) || cleared;
}

bool clearTopLevelPackages(Clearing const& clearing) {
  std::vector<ZELInterfacePtr> packages = collect(getGlobalPackages());
  std::erase_if(packages, [](auto const& package) { return !package->getParent().isNULL(); });
  bool cleared = false;
  for (ZELInterfacePtr const& package : packages) cleared |= clearWholePackage(*package, clearing);
  return cleared;
}

bool clearOnce(Clearing const& clearing) {
  bool const clearedClasses = clearGlobalClasses(clearing);
  return clearTopLevelPackages(clearing) || clearedClasses;
}

bool clearPackageContents(ZELPackage& package, Clearing const& clearing) {
  bool cleared = false;
  for (ZELInterfacePtr const& subPackage : collect(package.getPackages())) {
    cleared |= clearWholePackage(*subPackage, {.newest = clearing.newest});
  }
  for (ZELInterfacePtr const& metaClass : collect(package.getClasses())) {
    ZELClassI* const cls = classOf(metaClass);
    if (!clearing.mayTake(cls)) continue;
    if (clearClassIfUnused(cls)) {
      cleared = true;
    } else if (clearing.warn) {
      warnOfInstances(classOf(metaClass));
    }
  }
  for (ZELInterfacePtr const& metaFunction : collect(package.getFunctions())) {
    ZELMethodInfo* const function = zeliToMethod(metaFunction);
    if (!function || function->isLocked()) continue;
    toPackageObject(&package)->removeFunctionFromMethodTable(function);
    cleared |= destroy(*metaFunction);
  }
  return cleared;
}

}  // namespace

bool clearPackage(ZELPackage* package, bool warn) {
  return clearPackageContents(*package, {.warn = warn});
}

void clearUnusedClasses() {
  Clearing const quiet;
  Clearing const warning{.newest = quiet.newest, .warn = true};
  do {
    while (clearOnce(quiet)) continue;
  } while (clearOnce(warning));
  notifyClassDefinitionsChanged();
}

}  // namespace zelo
