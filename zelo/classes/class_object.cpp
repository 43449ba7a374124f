#include <algorithm>
#include <exception>
#include <utility>

#include <zelo/classes/class_object.hpp>
#include <zelo/classes/generic/generic_class.hpp>
#include <zelo/classes/meta_objects.hpp>
#include <zelo/classes/package/package_object.hpp>
#include <zelo/core/markers.hpp>
#include <zelo/core/package.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/core/upcalls.hpp>
#include <zelo/types/class_types.hpp>

namespace zelo {
namespace {

/// Runs one step of a class's way out, which must go on whatever happens.
template <class Step>
void despiteErrors(Step const& step) noexcept {
  try {
    step();
  } catch (std::exception const&) {
    // There is nobody to report to, and nothing to retry.
  }
}

std::uint64_t classesMade = 0;

}  // namespace

// ---- Life ----

std::uint64_t ZELClassI::latestSerial() { return classesMade; }

ZELInterfacePtr ZELClassI::create(ZELClassInfo* info, ZELPackage* package) {
  std::unique_ptr<ZELClassInfo> owned(info);
  ZELInterfacePtr metaClassObject = createMetaObject(metaClassClassID(), nullptr);
  new ZELClassI(metaClassObject, std::move(owned), package);
  return metaClassObject;
}

ZELClassI::ZELClassI(ZELInterface* metaClassObject, std::unique_ptr<ZELClassInfo> info,
                     ZELPackage* package)
    : metaClassObject_(metaClassObject),
      serial_(++classesMade),
      package_(package),
      unqualifiedName_(info->getName()),
      client_(qualifyName(package ? package->getNameID() : ZELNameID(), info->getName())),
      usesCustomMetaClass_(isMarked<ZELUseCustomMetaData>(info.get())),
      classInfo_(std::move(info)),
      ancestry_(this, client_.getClassName()),
      dispatcherInfo_(*this) {
  if (!metaClassObject_) metaClassObject_ = createSingleDataTreeNode(this);
  metaClassObject_->setInstanceData(metaClassClassID(), static_cast<ZELClass*>(this));
  markInstanceDataCreated(*metaClassObject_);
  markConstructed(*metaClassObject_);
}

ZELClassI::~ZELClassI() {
  // The class info's destructor may still need the superclasses, but they must not find this one.
  for (ZELClassI* const superclass : ancestry_.directSuperclasses()) {
    std::erase(superclass->subclasses_, this);
    ++superclass->pins_;
  }
  for (ZELModule* const module : superclassModules_) despiteErrors([&] { module->unlock(); });

  enumLookup_.reset();
  tables_.clear();
  lists_ = {};
  classInfo_.reset();

  if (customMetaClass_) {
    --customMetaClass_->lockCount_;
    customMetaClass_->releaseIfUnneeded();
  }
  for (ZELClassI* const superclass : ancestry_.directSuperclasses()) {
    --superclass->pins_;
    superclass->releaseIfUnneeded();
  }
}

void ZELClassI::registerAsType() const {
  if (getName() != metaTypeClassID()) zeloAddClassType(getName().c_str());
}

/// Pins each class of a group while the code that its end runs may need it, and then lets go of
/// each that is no longer needed, also when that code raises.
class ZELClassI::GroupPin : boost::noncopyable {
 public:
  GroupPin() = default;
  ~GroupPin() {
    for (ZELClassI* const cls : classes_) {
      --cls->pins_;
      cls->releaseIfUnneeded();
    }
  }

  void add(ZELClassI& cls) {
    classes_.push_back(&cls);
    ++cls.pins_;
  }
  std::vector<ZELClassI*> const& classes() const { return classes_; }

 private:
  std::vector<ZELClassI*> classes_;
};

void ZELClassI::discard() {
  if (discarded_) return releaseIfUnneeded();
  // The subclasses go too. All of them leave their tables before the values that they hold go,
  // which can run code.
  std::vector<ZELInterfacePtr> const group = subclassTree();
  GroupPin pinned;
  for (ZELInterfacePtr const& metaObject : group) {
    ZELClassI* const cls = toClassObject(zeliToClass(metaObject));
    if (!cls || cls->discarded_) continue;
    cls->discarded_ = true;
    pinned.add(*cls);
    cls->giveUpName();
    // The dispatcher may have heard of the class before it was ready to be registered.
    Mobject_system* const objectSystem = droGetObjectSystem();
    if (objectSystem && !cls->finalized_) objectSystem->clearOpaqueClass(cls->getName().c_str());
  }
  for (ZELClassI* const cls : pinned.classes()) {
    // These may be all that holds the instances of this class and of its subclasses.
    if (auto* const generic = dynamic_cast<ZELGenericClassI*>(cls->classInfo_.get())) {
      despiteErrors([&] { generic->releaseMemberValues(); });
    }
  }
}

std::vector<ZELInterfacePtr> ZELClassI::subclassTree() const {
  std::vector<ZELInterfacePtr> tree{metaClassObject_};
  for (std::size_t next = 0; next < tree.size(); ++next) {
    ZELClassI const* const cls = toClassObject(zeliToClass(tree[next]));
    for (ZELClassI const* const subclass : cls ? cls->subclasses_ : std::vector<ZELClassI*>{}) {
      ZELInterfacePtr metaObject(subclass->metaClassObject_);
      if (std::find(tree.begin(), tree.end(), metaObject) == tree.end()) {
        tree.push_back(std::move(metaObject));
      }
    }
  }
  return tree;
}

bool ZELClassI::beginEnd() {
  if (discarded_) {
    // It has left its tables already.
    if (auto* const generic = dynamic_cast<ZELGenericClassI*>(classInfo_.get())) {
      generic->releaseMemberValues();
    }
    return true;
  }
  if (!subclasses_.empty()) return false;
  ScopedValue const pin(pins_, pins_ + 1);
  return leaveWith({this});
}

bool ZELClassI::endWithSubclasses() {
  std::vector<ZELInterfacePtr> const tree = subclassTree();
  bool left = false;
  {
    // Pinned, none of them goes before the last has been let go; then each subclass goes with its
    // meta-object, and the base with the last of them.
    GroupPin pinned;
    for (ZELInterfacePtr const& metaObject : tree) {
      if (ZELClassI* const cls = toClassObject(zeliToClass(metaObject))) pinned.add(*cls);
    }
    left = leaveWith(pinned.classes());
  }
  return left && tree.front()->isDestroyed();
}

bool ZELClassI::leaveWith(std::vector<ZELClassI*> const& group) {
  // The first holds the others below it, so it answers for what all of them hold.
  if (std::ranges::any_of(group, &ZELClassI::isLocked) || group.front()->hasInstancesBeyondHeld()) {
    return false;
  }
  std::vector<GivenUp> givenUp;
  givenUp.reserve(group.size());
  for (ZELClassI* const cls : group) givenUp.push_back(cls->giveUpName());
  for (GivenUp& each : givenUp) {
    auto* const generic = dynamic_cast<ZELGenericClassI*>(each.cls->classInfo_.get());
    if (!generic) continue;
    each.memberValuesReleased = true;
    generic->releaseMemberValues();
  }
  // Only now does it show whether somebody shares an instance that the classes held.
  if (!group.front()->hasInstancesBeyondHeld()) return true;
  for (GivenUp const& each : givenUp) takeBack(each);
  return false;
}

void ZELClassI::onMetaObjectDestroyed() noexcept {
  giveUpName();
  standing_ = Standing::Orphaned;
  enumLookup_.reset();
  tables_.clear();
  releaseIfUnneeded();
}

ZELClassI::GivenUp ZELClassI::giveUpName() noexcept {
  GivenUp givenUp;
  givenUp.cls = this;
  if (standing_ != Standing::Named) return givenUp;
  givenUp.named = true;
  givenUp.package = package_;
  if (package_) givenUp.packageObject = toPackageObject(package_)->metaPackageObject();
  standing_ = Standing::Nameless;
  keepAlive_ = metaClassObject_;
  ScopedValue const pin(pins_, pins_ + 1);
  removeClassDataTypes(getName());
  despiteErrors([&] { leaveClassTable(); });
  package_ = nullptr;  // It no longer has a reason to stay.
  givenUp.withdrawal = dispatcherInfo_.withdraw();
  releaseClassFile(classInfo_.get());
  return givenUp;
}

void ZELClassI::takeBack(GivenUp const& givenUp) {
  ZELClassI& cls = *givenUp.cls;
  if (givenUp.memberValuesReleased) {
    static_cast<ZELGenericClassI&>(*cls.classInfo_).resetMemberValues();
  }
  // A use of the name meanwhile may have read the file anew; that class keeps it.
  if (!givenUp.named || cls.standing_ != Standing::Nameless ||
      !cls.enterClassTable(givenUp.package)) {
    return;
  }
  cls.package_ = givenUp.package;
  cls.standing_ = Standing::Named;
  cls.keepAlive_ = nullptr;
  reclaimClassFile(cls.classInfo_.get());
  cls.registerAsType();
  cls.dispatcherInfo_.announceAgain(givenUp.withdrawal);
}

bool ZELClassI::isNeeded() const {
  return liveInstanceCount_ > 0 || !subclasses_.empty() || lockCount_ > 0 || beingBuilt_ ||
         pins_ > 0;
}

void ZELClassI::releaseIfUnneeded() noexcept {
  if (standing_ == Standing::Named || isNeeded()) return;
  if (standing_ == Standing::Orphaned) {
    if (isDestructible()) delete this;
  } else if (!metaClassObject_->isBeingDestroyed()) {
    // This comes back through onMetaObjectDestroyed, and must then use nothing of the class.
    ZELClient const client = client_;
    despiteErrors([&] { metaClassObject_->destroy(&client); });
  }
}

bool ZELClassI::customSave(ZELInterfacePtr const& object, ZELValue& value, ZELDataTypePtr& type) {
  ScopedValue const locked(beingBuilt_, true);
  return classInfo_->customSave(object, value, type);
}

void ZELClassI::customLoad(ZELInterfacePtr& object, ZELValue value, ZELDataTypePtr const& type) {
  ScopedValue const locked(beingBuilt_, true);
  classInfo_->customLoad(object, value, type);
}

// ---- Attributes that are known before finalisation ----

ZELCustomConnector* ZELClassI::getCustomConnector() const {
  return classInfo_->getCustomConnector();
}

char const* ZELClassI::getDescription() const { return classInfo_->getDescription(); }

char const* ZELClassI::getDetailedDescription() const {
  return classInfo_->getDetailedDescription();
}

ClassAccess ZELClassI::getAccess() const { return classInfo_->getAccess(); }

bool ZELClassI::isPropertyNameReservedByThisClass(char const* name) const {
  return classInfo_->isPropertyNameReservedByThisClass(name);
}

bool ZELClassI::canOtherClassContainThisClass(ZELNameID const& other) const {
  return classInfo_->canOtherClassContainThisClass(other);
}

bool ZELClassI::canThisClassContainOtherClass(ZELNameID const& other) const {
  return classInfo_->canThisClassContainOtherClass(other);
}

bool ZELClassI::isDestroyAllowed(ZELClient const* client, ZELInterface* object) {
  return classInfo_->isInstanceDestructible(client, object);
}

bool ZELClassI::isInstanceLeaf() const { return classInfo_->isInstanceLeaf(); }

bool ZELClassI::isDestructible() const { return classInfo_->isDestructible(); }

bool ZELClassI::isLocked() const { return beingBuilt_ || classInfo_->isLocked() || lockCount_ > 0; }

MemberAccess ZELClassI::getConnectAccess() const { return classInfo_->getConnectAccess(); }

ZELConnectivity ZELClassI::getConnectivity() const { return classInfo_->getConnectivity(); }

// ---- Attributes that populating the class may still set ----

ZELClassInfo& ZELClassI::finalizedInfo() {
  finalizeClass();
  return *classInfo_;
}

bool ZELClassI::isHidden() { return finalizedInfo().isHidden(); }

bool ZELClassI::isAbstract() { return finalizedInfo().isAbstract() || tables_.abstractByMembers(); }

bool ZELClassI::isSealed() { return finalizedInfo().isSealed(); }

bool ZELClassI::isPropertyTruncationAllowed() {
  return finalizedInfo().isPropertyTruncationAllowed();
}

bool ZELClassI::arePropertiesCaseInsensitive() {
  return finalizedInfo().arePropertiesCaseInsensitive();
}

bool ZELClassI::isConstructedOnLoad() { return finalizedInfo().isConstructedOnLoad(); }

bool ZELClassI::isHandle() { return finalizedInfo().isHandle(); }

bool ZELClassI::isEnumeration() { return finalizedInfo().isEnumeration(); }

bool ZELClassI::areClassFunctionsAllowed() { return finalizedInfo().areClassFunctionsAllowed(); }

bool ZELClassI::areChildrenSaved() {
  finalizeClass();
  return childrenSaved_;
}

// ---- Relations ----

Enumeration<ZELNameID> ZELClassI::getSuperclasses() {
  finalizeClass();
  std::vector<ZELNameID> names;
  for (ZELClassI const* const superclass : ancestry_.directSuperclasses()) {
    names.push_back(superclass->getName());
  }
  return enumerate(std::move(names));
}

Enumeration<ZELNameID> ZELClassI::getClassHierarchy() {
  finalizeClass();
  std::vector<ZELNameID> names;
  for (Ancestor const& ancestor : ancestry_.hierarchy()) names.push_back(ancestor.name);
  return enumerate(std::move(names));
}

Enumeration<ZELNameID> ZELClassI::getInferiorClasses() {
  finalizeClass();
  return enumerate(inferiorClasses_);
}

bool ZELClassI::isSubclass(ZELNameID const& name) {
  finalizeClass();
  return ancestry_.find(name) != nullptr;
}

int ZELClassI::getSuperclassDistance(ZELNameID const& name) {
  if (name == getName()) return 0;
  if (!isSubclass(name)) return -1;

  auto const leadsThere = [&](ZELClassI const* cls) { return isKnownSubclass(*cls, name); };
  int distance = 0;
  for (ZELClassI const* cls = this; cls->getName() != name; ++distance) {
    cls = *std::ranges::find_if(cls->ancestry_.directSuperclasses(), leadsThere);
  }
  return distance;
}

bool isKnownSubclass(ZELClass const& cls, ZELNameID const& ancestor) noexcept {
  return toClassObject(&cls)->ancestry().find(ancestor) != nullptr;
}

}  // namespace zelo
