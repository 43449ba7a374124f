#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/meta_objects.hpp>
#include <zelo/classes/package/package_object.hpp>
#include <zelo/classes/package/registry.hpp>
#include <zelo/classes/package/upcalls.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/core/context.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/core/text.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {
namespace {

char const* lastComponent(ZELNameID const& name) {
  char const* const dot = std::strrchr(name.c_str(), '.');
  return dot ? dot + 1 : name.c_str();
}

/// A meta-object of the class `kind` that has taken `entity` over.
template <class Entity, class Deleter>
ZELInterfacePtr handOver(ZELNameID const& kind, std::unique_ptr<Entity, Deleter> entity) {
  ZELInterfacePtr metaObject = createMetaObject(kind, entity.get());
  static_cast<void>(entity.release());
  return metaObject;
}

/// Takes `member` out of the list that it is in, if any.
void unlinkMetaObject(ZELInterfacePtr const& member) noexcept {
  ZELInterfacePtr const list = member->getParent();
  ZELClassI const* const listClass = list ? classObjectOf(*list) : nullptr;
  if (!listClass) return;
  try {
    list->removeChild(listClass->client(), member);
  } catch (std::exception const&) {
    // Only telling the listeners can fail, and by then the member is out.
  }
}

/// Lists `member` and enters it under `key`, in place of any namesake; or raises and does neither.
void enterMember(NameIDHashMap<ZELInterfacePtr>& table, ZELInterface& list, ZELNameID const& key,
                 ZELInterfacePtr const& member) {
  ScopeExit undo([&] { unlinkMetaObject(member); });
  linkMetaObject(list, member);
  ZELInterfacePtr const namesake = table.put(key, member);
  undo.dismiss();
  if (namesake) unlinkMetaObject(namesake);
}

void removeMember(NameIDHashMap<ZELInterfacePtr>& table, ZELNameID const& key,
                  ZELInterface* member) noexcept {
  if (member && table.lookup(key) == member) unlinkMetaObject(table.erase(key));
}

}  // namespace

// ---- Life ----

void ZELPackageI::join(ZELPackageInfo* source, ZELPackageI* parent) {
  Source owned(source);
  ZELNameID const name = source->getName();
  ZELPackageI* const existing = packageObjectOf(parent ? parent->findPackage(name, false).get()
                                                       : lookupPackageInterfaceByName(name, false));
  existing ? existing->addSource(std::move(owned)) : create(std::move(owned), parent);
}

ZELPackageI::ZELPackageI(Source source, ZELPackageI* parent)
    : name_(source->getName()),
      fullName_(parent ? qualifyName(parent->fullName_, name_) : ZELNameID(name_)),
      parent_(parent) {
  sources_.push_back(std::move(source));
}

void ZELPackageI::create(Source source, ZELPackageI* parent) {
  auto* const package = new ZELPackageI(std::move(source), parent);
  ZELInterfacePtr const metaObject =
      handOver(metaPackageClassID(), std::unique_ptr<ZELPackage>(package));
  markConstructed(*metaObject);
  package->createMemberLists(*metaObject);

  ScopeExit undo([package] { package->leaveTables(); });
  if (parent) {
    enterMember(parent->packageTable_, *parent->packageList_, package->fullName_, metaObject);
  }
  enterGlobalPackage(package->fullName_, metaObject);
  undo.dismiss();

  package->sources_.front()->setPackage(package);
}

void ZELPackageI::createMemberLists(ZELInterface& metaPackageObject) {
  metaPackageObject_ = &metaPackageObject;
  auto const makeList = [&](ZELNameID const& listClass) {
    ZELInterfacePtr list = createTreeNodeObject(*findDefinedClass(listClass));
    linkMetaObject(metaPackageObject, list);
    return list;
  };
  packageList_ = makeList(metaPackageListClassID());
  classList_ = makeList(metaClassListClassID());
  functionList_ = makeList(metaFunctionListClassID());
  typeList_ = makeList(metaTypeListClassID());
}

ZELPackageI::~ZELPackageI() = default;

void ZELPackageI::unlink() noexcept {
  // The last reference must not go while this runs.
  ZELInterfacePtr const self = metaPackageObject_;
  while (!packageTable_.empty()) packageObjectOf(packageTable_.begin()->value)->unlink();
  leaveTables();
}

void ZELPackageI::leaveTables() noexcept {
  if (ZELPackageI* const parent = std::exchange(parent_, nullptr)) {
    removeMember(parent->packageTable_, fullName_, metaPackageObject_);
  }
  auto& registry = getSystemContext().packages();
  if (registry.lookup(fullName_) == metaPackageObject_) registry.erase(fullName_);
}

bool ZELPackageI::isInUse() {
  return std::ranges::any_of(sources_, &ZELPackageInfo::isLocked) ||
         getPackages().hasMoreElements() || getClasses().hasMoreElements() ||
         getFunctions().hasMoreElements();
}

bool ZELPackageI::holdsClasses() const {
  for (auto const& [name, metaObject] : packageTable_) {
    if (packageObjectOf(metaObject)->holdsClasses()) return true;
  }
  return !classTable_.empty();
}

// ---- Sources ----

void ZELPackageI::addPackageInfo(ZELPackageInfo* source) { addSource(Source(source)); }

void ZELPackageI::addSource(Source source) {
  sources_.push_back(std::move(source));
  sources_.back()->setPackage(this);
}

void ZELPackageI::askSources(LoadRequest request, char const* member, auto isFound) {
  // By index: a source may bring in another.
  for (std::size_t i = 0; i < sources_.size() && !isFound(); ++i) {
    (sources_[i].get()->*request)(member);
  }
}

// ---- Lookups ----

ZELNameID ZELPackageI::qualify(ZELNameID const& name) const {
  bool const isBare = !name.view().empty() && !std::strchr(name.c_str(), '.');
  return isBare ? qualifyName(fullName_, name.c_str()) : name;
}

ZELInterfacePtr ZELPackageI::findPackage(ZELNameID const& name, bool load) {
  ZELNameID const key = qualify(name);
  auto const found = [&] { return packageObjectOf(packageTable_.lookup(key)); };
  if (load && !key.isNULL()) {
    if (Mdispatcher::pDMain && !(found() && found()->moduleLoaded_)) {
      droLoadModuleForPackageOrClass(key.c_str());
      if (found()) found()->setModuleLoaded();
    }
    askSources(&ZELPackageInfo::attemptToLoadSubPackage, lastComponent(key), found);
  }
  return packageTable_.lookup(key);
}

ZELInterfacePtr ZELPackageI::findClass(ZELNameID const& name, bool load) {
  if (ZELInterfacePtr const* const known = classTable_.find(name)) return *known;

  ZELNameID const key = qualify(name);
  auto const isFound = [&] { return classTable_.find(key) != nullptr; };
  if (load && !key.isNULL()) {
    askSources(&ZELPackageInfo::attemptToLoadClass, lastComponent(key), isFound);
    if (!isFound() && Mdispatcher::pDMain) droLoadModuleForPackageOrClass(key.c_str());
  }
  return classTable_.lookup(key);
}

ZELInterfacePtr ZELPackageI::getType(ZELNameID const& name) {
  askSources(&ZELPackageInfo::attemptToLoadType, name.c_str(),
             [&] { return typeTable_.find(name) != nullptr; });
  return typeTable_.lookup(name);
}

ZELMethodListI const* ZELPackageI::getMethodList(ZELNameID const& name) {
  auto const functions = [&] { return &functionTable_.lookup(name).localMethods(); };
  if (functions()->empty()) {
    attemptToLoadPackagePath(fullName_);
    askSources(&ZELPackageInfo::attemptToLoadFunction, name.c_str(),
               [&] { return !functions()->empty(); });
  }
  return functions();
}

ZELIterator ZELPackageI::getAllPackages() {
  loadAllSubPackages(this);
  return getPackages();
}

// ---- Members ----

void ZELPackageI::addClass(ZELClassInfo* info) {
  std::unique_ptr<ZELClassInfo> owned(info);
  // A class without a name of its own would take the package's, and no lookup would find it.
  if (namesNoClass(info->getName())) {
    raise(
        ClassNotOnPathMsgException(std::string(fullName_.view()) + '.' + orEmpty(info->getName())));
  }
  if (ZELNameID const name = qualifyName(fullName_, info->getName()); classTable_.find(name)) {
    raiseMessageError("VELKOR:dispatcher:InvalidObjtagReuse",
                      Message::ERR_ZELO_INVALID_OBJECT_TAG_REUSE, name);
  }
  ZELInterfacePtr const metaObject = ZELClassI::create(owned.release(), this);
  ZELClassI* const cls = toClassObject(zeliToClass(metaObject));
  enterMember(classTable_, *classList_, cls->getName(), metaObject);
  cls->registerAsType();
}

void ZELPackageI::removeClass(ZELNameID const& name, ZELInterface* metaClassObject) {
  removeMember(classTable_, name, metaClassObject);
}

void ZELPackageI::readmitClass(ZELInterfacePtr const& metaClassObject) {
  enterMember(classTable_, *classList_, zeliToClass(metaClassObject)->getName(), metaClassObject);
}

void ZELPackageI::addType(ZELDataType* type) {
  ZELInterfacePtr const metaObject =
      handOver(metaTypeClassID(), std::unique_ptr<ZELDataType>(type));
  enterMember(typeTable_, *typeList_, qualifyName(fullName_, type->getName()), metaObject);
}

void ZELPackageI::removeType(ZELDataTypePtr const& type) {
  removeMember(typeTable_, type.getID(), type.getInterface());
}

void ZELPackageI::addFunction(ZELMethodInfo* info) {
  ZELInterfacePtr const metaObject =
      handOver(metaMethodClassID(), std::unique_ptr<ZELMethodInfo, InfoDeleter>(info));
  ScopeExit undo([&] { unlinkMetaObject(metaObject); });
  linkMetaObject(*functionList_, metaObject);
  functionTable_.addFunction(metaObject);
  undo.dismiss();
}

}  // namespace zelo
