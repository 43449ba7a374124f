// Loading runs foreign code, which defines and clears classes and packages. So nothing that was
// read from a table is used after a step that loads: it is read again.
//
// A global class is asked for by name many times over: each construction does it about ten times,
// and each property access of an object once. So the classes found in the global table are kept
// in a small cache by their names. Any change to that table makes the whole cache stale at once,
// by a count of changes, and a class leaves the table before it is cleared or redefined. While
// the count stands, the table holds each cached name, so no other name can take its place.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/package/package_object.hpp>
#include <zelo/classes/package/registry.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/hash_map.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/core/text.hpp>
#include <zelo/core/upcalls.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {

std::uint64_t detail::globalClassTableChanges = 1;

namespace {

/// The meta.class objects of the global classes, which it keeps alive.
NameIDHashMap<ZELInterfacePtr>& getGlobalClassTable() {
  static auto& table = *new NameIDHashMap<ZELInterfacePtr>(101);
  return table;
}

/// A cache entry is good only while the count of the changes to the global table stands.
std::uint64_t& globalTableChanges = detail::globalClassTableChanges;

void putGlobalClass(ZELNameID const& name, ZELInterfacePtr const& metaClassObject) {
  getGlobalClassTable().put(name, metaClassObject);
  ++globalTableChanges;
}

void eraseGlobalClass(ZELNameID const& name) {
  getGlobalClassTable().erase(name);
  ++globalTableChanges;
}

/// A global class that was found by its name: the meta.class object and its class.
struct CachedClass {
  std::uint64_t changes = 0;
  std::int64_t name = 0;
  ZELInterface* metaClassObject = nullptr;
  ZELClassI* cls = nullptr;
};

CachedClass& cacheSlot(ZELNameID const& name) {
  static std::array<CachedClass, 16> cache;
  // Names are interned, so the address is the key; its low bits are alignment.
  return cache[(static_cast<std::uint64_t>(name.value()) >> 5) % cache.size()];
}

CachedClass const* findCachedClass(ZELNameID const& name) {
  CachedClass const& slot = cacheSlot(name);
  bool const fresh = slot.changes == globalTableChanges && slot.name == name.value();
  return fresh ? &slot : nullptr;
}

ZELInterface* lookupGlobalClass(ZELNameID const& name) {
  if (ZELInterface* const defined = getGlobalClassTable().lookup(name)) return defined;
  if (!Mdispatcher::pDMain) return nullptr;
  droLoadModuleForPackageOrClass(name.c_str());
  return getGlobalClassTable().lookup(name);
}

/// The package of the class `className`. A native module may be named after either of the two.
ZELPackageI* lookupPackageOfClass(ZELNameID const& packageName, ZELNameID const& className) {
  ZELPackageI* package = lookupPackageByName(packageName);
  if ((package && package->isModuleLoaded()) || !Mdispatcher::pDMain) return package;

  droLoadModuleForPackageOrClass(className.c_str());
  package = lookupPackageByName(packageName);
  if (package) return package;

  droLoadModuleForPackageOrClass(packageName.c_str());
  package = lookupPackageByName(packageName);
  if (package) package->setModuleLoaded();
  return package;
}

ZELInterface* lookupPackageClass(ZELNameID const& packageName, ZELNameID const& className) {
  ZELPackageI* const package = lookupPackageOfClass(packageName, className);
  return package ? package->getClass(className).get() : nullptr;
}

}  // namespace

ZELInterface* lookupClassInterfaceByName(ZELNameID const& name, bool load) {
  if (name.isNULL()) return nullptr;
  if (CachedClass const* const cached = findCachedClass(name)) return cached->metaClassObject;
  ZELNameID const packageName = extractPackageName(name.c_str());
  ZELInterface* const found =
      packageName.isNULL() ? lookupGlobalClass(name) : lookupPackageClass(packageName, name);
  return found || !load ? found : loadClassDefinitionFile(name.c_str());
}

ZELClassI* lookupClassByName(ZELNameID const& given, bool load) {
  if (given.isNULL()) return nullptr;
  if (CachedClass const* const cached = findCachedClass(given)) return cached->cls;
  // The name may be held by a table that the loading below changes.
  ZELNameID const name = given;
  ZELClassI* const cls = toClassObject(zeliToClass(lookupClassInterfaceByName(name, load)));
  // Only a class that the global table holds now, found there by a name without a package.
  ZELInterface* const defined = cls ? getGlobalClassTable().lookup(name) : nullptr;
  if (defined && defined == cls->metaClassObject() && extractPackageName(name.c_str()).isNULL()) {
    cacheSlot(name) = {globalTableChanges, name.value(), defined, cls};
  }
  return cls;
}

bool isKeptGlobalClass(ZELNameID const& name) { return findCachedClass(name) != nullptr; }

ZELNameID KeptClassName::get() const {
  return name_ != 0 && tableChanges_ == globalTableChanges ? ZELNameID(name_) : ZELNameID();
}

void KeptClassName::keep(ZELNameID const& name) {
  name_ = findCachedClass(name) ? name.value() : 0;
  tableChanges_ = globalTableChanges;
}

ZELClass* findLoadedClass(ZELNameID const& name) { return lookupClassByName(name, false); }

ZELClassI* findDefinedClass(ZELNameID const& name) {
  ZELNameID const packageName = extractPackageName(name.c_str());
  if (packageName.isNULL()) return toClassObject(zeliToClass(getGlobalClassTable().lookup(name)));
  ZELPackageI* const package = packageObjectOf(lookupPackageInterfaceByName(packageName, false));
  return package ? toClassObject(zeliToClass(package->findClass(name, false))) : nullptr;
}

void discardClass(ZELNameID const& name) {
  if (ZELClassI* const cls = findDefinedClass(name)) cls->discard();
}

ZELIterator getGlobalClasses() {
  std::vector<ZELInterfacePtr> classes;
  classes.reserve(getGlobalClassTable().size());
  for (auto const& [name, metaClassObject] : getGlobalClassTable()) {
    classes.push_back(metaClassObject);
  }
  return enumerate(std::move(classes));
}

void ZELClassI::leaveClassTable() {
  if (package_) {
    toPackageObject(package_)->removeClass(getName(), metaClassObject_);
  } else if (getGlobalClassTable().lookup(getName()) == metaClassObject_) {
    eraseGlobalClass(getName());
  }
}

bool ZELClassI::enterClassTable(ZELPackage* package) {
  if (findDefinedClass(getName())) return false;
  if (!package) {
    putGlobalClass(getName(), metaClassObject_);
    return true;
  }
  ZELPackageI* const registered =
      packageObjectOf(lookupPackageInterfaceByName(package->getNameID(), false));
  if (registered != package) return false;
  registered->readmitClass(metaClassObject_);
  return true;
}

ZELClass* ZELClass::getClass(ZELNameID const& name) { return lookupClassByName(name, true); }

ZELInterfacePtr ZELClass::getClassInterface(ZELNameID const& name) {
  return lookupClassInterfaceByName(name, true);
}

void ZELClass::addGlobalClass(ZELClassInfo* info) {
  std::unique_ptr<ZELClassInfo> owned(info);
  // As for a package that cannot be found, there is no class that the name could lead to.
  if (namesNoClass(info->getName())) raise(ClassNotOnPathMsgException(orEmpty(info->getName())));
  ZELNameID const name(info->getName());
  if (getGlobalClassTable().lookup(name)) {
    raiseMessageError("VELKOR:dispatcher:InvalidObjtagReuse",
                      Message::ERR_ZELO_INVALID_OBJECT_TAG_REUSE, name);
  }
  ZELInterfacePtr const metaClassObject = ZELClassI::create(owned.release(), nullptr);
  // The table comes first: adding the types of `handle` already needs that class.
  putGlobalClass(name, metaClassObject);
  toClassObject(zeliToClass(metaClassObject))->registerAsType();
}

void ZELClass::removeGlobalClass(ZELNameID const& name) {
  ZELInterfacePtr const metaClassObject = getClassInterface(name);
  if (ZELClass const* const cls = zeliToClass(metaClassObject)) {
    ZELClient const client(cls->getName());
    metaClassObject->destroy(&client);
  }
}

}  // namespace zelo
