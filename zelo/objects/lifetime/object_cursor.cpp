// The cursor through which a cycle test sees what one of our objects refers to.

#include <memory>
#include <utility>

#include <zelo/classes/class_object.hpp>
#include <zelo/core/prop_info.hpp>
#include <zelo/objects/cycle_info.hpp>
#include <zelo/objects/dynamic_properties.hpp>
#include <zelo/objects/lifetime/remembered_groups.hpp>
#include <zelo/objects/object.hpp>

namespace zelo {
namespace {

RQMCycleInfoFcn olderSystemHook = nullptr;

/// The children of an object. It takes no references, which the walk would mistake for holders.
class SpecialIterator final : public EnumerationUtil<ZELInterface*> {
 public:
  explicit SpecialIterator(ZELInterfaceI* firstChild) : node_(firstChild) {}

  bool hasMoreElements() override { return node_ != nullptr; }
  ZELInterface* nextElement() override {
    return std::exchange(node_, node_->link(ZELInterfaceI::Link::NextSibling));
  }

 private:
  ZELInterfaceI* node_;
};

/// The objects of the host's older system in some arrays.
class ExtCycleInfoVector final : public ExtCycleInfo {
 public:
  /// The arrays before must be used up.
  void reset(Enumeration<qvArray*> arrays) { arrays_ = std::move(arrays); }

  bool hasMoreElements() override {
    while (!current_ || !current_->hasMoreElements()) {
      current_.reset();
      if (!olderSystemHook || !arrays_.hasMoreElements()) return false;
      qvArray* const array = arrays_.nextElement();
      if (array && canHoldObjects(array->get_class_id())) current_.reset(olderSystemHook(array));
    }
    return true;
  }

  CycleInfo* nextElement(CycleInfo* parent) override { return current_->nextElement(parent); }

 private:
  static bool canHoldObjects(qvClassID id) {
    return id == kQvCell || id == kQvStruct || id == kQvOpaque || id == kQvObject;
  }

  Enumeration<qvArray*> arrays_;
  std::unique_ptr<ExtCycleInfo> current_;
};

/// Whether a cycle test sees every change of what the object refers to: it is in no tree, and the
/// values of its class's properties that can hold objects lie in its own slots, which only a write
/// changes. A group is remembered only if this holds for each member.
bool isRememberable(ZELInterfaceI const& object) {
  if (olderSystemHook || object.connectivityKind() == ZELConnectivity::Custom) return false;
  if (object.link(ZELInterfaceI::Link::Parent) || object.link(ZELInterfaceI::Link::FirstChild) ||
      object.dynamicPropertyTable() || !object.getClass()) {
    return false;
  }
  for (PropertyMember const& property :
       toClassObject(object.getClass())->objectHoldingProperties()) {
    if (property.isAlive() && !property.generic) return false;
  }
  return true;
}

class ZELCycleInfo final : public CycleInfo, public HostAllocated {
 public:
  ZELCycleInfo(ZELInterfaceI& object, CycleInfo* parent, bool reachedAsChild)
      : object_(object), parent_(parent), reachedAsChild_(reachedAsChild) {}

  /// Over the entry of a remembered group, whose references are the group's exits.
  ZELCycleInfo(ZELInterfaceI& entry, CycleInfo* parent, RememberedGroups::Exits const& exits)
      : object_(entry),
        parent_(parent),
        reachedAsChild_(false),
        source_(Source::RememberedGroup),
        objects_(enumerate(std::vector<ZELInterface*>(exits.begin(), exits.end()))) {}

  CycleInfo* nextChild() override {
    if (source_ == Source::NotStarted && isRememberable(object_)) {
      RememberedGroups::instance().vouch();
    }
    return next(Walk::Unheld);
  }
  CycleInfo* nextMarkedChild() override { return next(Walk::Marked); }
  RefManager* getRefManager() override { return &object_; }
  bool isInternalReference() override { return !reachedAsChild_; }

  CycleInfo* popParent() override {
    CycleInfo* const parent = parent_;
    delete this;
    return parent;
  }

 private:
  enum class Source { NotStarted, Children, PropertyValues, DynamicProperties, RememberedGroup };
  /// The objects that a cursor steps to.
  enum class Walk { Unheld, Marked };

  static bool accepts(Walk walk, RefManager* manager) {
    return walk == Walk::Unheld ? !isExternal(manager) : isMarked(manager);
  }
  CycleInfo* next(Walk walk);
  bool openNextSource();
  bool openNextProperty();

  ZELInterfaceI& object_;
  CycleInfo* parent_;
  bool reachedAsChild_;
  Source source_ = Source::NotStarted;
  std::size_t nextProperty_ = 0;
  Enumeration<ZELInterface*> objects_;
  ExtCycleInfoVector olderObjects_;
};

CycleInfo* ZELCycleInfo::next(Walk walk) {
  do {
    bool const children = source_ == Source::Children;
    while (objects_.hasMoreElements()) {
      ZELInterfaceI* const object = asObject(objects_.nextElement());
      if (!object || object->isDestroyed()) continue;
      if (accepts(walk, object)) return new ZELCycleInfo(*object, this, children);
      if (walk == Walk::Unheld) RememberedGroups::instance().noteExit(*object, children);
    }
    while (olderObjects_.hasMoreElements()) {
      CycleInfo* const cursor = olderObjects_.nextElement(this);
      if (!cursor) continue;
      if (cursor->getRefManager() && accepts(walk, cursor->getRefManager())) return cursor;
      cursor->popParent();
    }
  } while (openNextSource());
  return nullptr;
}

bool ZELCycleInfo::openNextSource() {
  if (source_ == Source::NotStarted) {
    source_ = Source::Children;
    if (ZELInterfaceI* const child = object_.link(ZELInterfaceI::Link::FirstChild)) {
      objects_ = Enumeration<ZELInterface*>(new SpecialIterator(child));
      return true;
    }
  }
  if (source_ == Source::DynamicProperties || source_ == Source::RememberedGroup) return false;

  source_ = Source::PropertyValues;
  if (openNextProperty()) return true;

  source_ = Source::DynamicProperties;
  DynamicPropertyTable const* const table = object_.dynamicPropertyTable();
  if (table) objects_ = enumerate(table->properties());
  return table != nullptr;
}

bool ZELCycleInfo::openNextProperty() {
  if (!object_.getClass()) return false;
  ZELClassI const& cls = *toClassObject(object_.getClass());
  while (nextProperty_ < cls.objectHoldingProperties().size()) {
    PropertyMember const& property = cls.objectHoldingProperties()[nextProperty_++];
    ZELPropInfo* const info = property.info;
    if (!property.isAlive() || !info->canContainInterfaces()) continue;
    if (olderSystemHook) olderObjects_.reset(info->getVKArrays(cls.client(), &object_));
    objects_ = info->getInterfaces(cls.client(), &object_);
    return true;
  }
  return false;
}

}  // namespace

CycleInfo* zeloNewCycleInfo(ZELInterface* object, CycleInfo* parent) {
  return object ? new ZELCycleInfo(*asObject(object), parent, false) : nullptr;
}

CycleInfo* newGroupCursor(RefManager& entry, CycleInfo* parent,
                          RememberedGroups::Exits const& exits) {
  return new ZELCycleInfo(static_cast<ZELInterfaceI&>(entry), parent, exits);
}

void zeloRegisterRQMCycleInfoFcn(RQMCycleInfoFcn hook) {
  // The older objects are not watched, so no group that reaches them can be remembered.
  RememberedGroups::instance().forget();
  olderSystemHook = hook;
}

}  // namespace zelo
