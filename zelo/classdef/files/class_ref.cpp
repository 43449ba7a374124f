// Applying a change of a class's file: the class is cleared, and its next use reads the file again.
// A class that cannot be cleared keeps its definition, and the user is told why.

#include <vector>

#include <zelo/bridge/startup.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/messages.hpp>

namespace zelo {
namespace {

/// A class of whatever origin, held by its name for as long as it takes to update it.
class MClassRef {
 public:
  explicit MClassRef(ZELNameID name) : name_(std::move(name)) { lookUp(false); }

  bool isClassFileChanged() const { return info_ && info_->getClassFileHandle().fileChanged(); }

  bool clearClass() {
    bool const cleared = clearClassIfUnused(class_);
    lookUp(false);  // Even a failed attempt can run delete methods.
    return cleared;
  }

  RefreshedClass refresh() {
    if (!isClassFileChanged()) return {class_, false};
    bool const cleared = clearClass();
    if (cleared) {
      lookUp(true);
    } else {
      checkClassFile();
    }
    return {class_, cleared};
  }

  void warnCannotUpdate() const {
    constexpr char const* kID = "VELKOR:class:cannotUpdateClass";
    switch (checkClassFile()) {
      case ClassFileState::Edited:
        return issueMessageWarning(kID, Message::WARN_ZELO_CANNOT_UPDATE_CLASS_EDITED, name_);
      case ClassFileState::Missing:
        return issueMessageWarning(kID, Message::WARN_ZELO_CANNOT_UPDATE_CLASS_MISSING, name_);
      case ClassFileState::Replaced: {
        MClassFileHandle const& file = info_->getClassFileHandle();
        return issueMessageWarning(kID, Message::WARN_ZELO_CANNOT_UPDATE_CLASS_NEW, name_,
                                   file.currentDirectory(), file.originalDirectory());
      }
      case ClassFileState::Unchanged:
        return;
    }
  }

 private:
  void lookUp(bool load) {
    class_ = lookupClassByName(name_, load);
    info_ = toMDefinedClassInfo(class_);
  }

  ClassFileState checkClassFile() const {
    return info_ ? info_->getClassFileHandle().checkClassFile() : ClassFileState::Unchanged;
  }

  ZELNameID name_;
  ZELClass* class_ = nullptr;
  MDefinedClassInfo* info_ = nullptr;
};

bool hasInstancesBeyondHeld(ZELClassI& cls) {
  return cls.liveInstanceCount() > 0 && cls.liveInstanceCount() > cls.countInstancesHeldByClass();
}

/// Tries every subclass, also after one has stayed. True if all are gone.
bool clearSubclasses(ZELClassI const& cls) {
  std::vector<ZELNameID> names;
  for (ZELClassI const* const subclass : cls.subclasses()) names.push_back(subclass->getName());

  bool allCleared = true;
  for (ZELNameID const& name : names) {
    ZELClass* const subclass = findDefinedClass(name);
    if (subclass && !clearClassIfUnused(subclass)) allCleared = false;
  }
  return allCleared;
}

}  // namespace

bool clearClassIfUnused(ZELClass* candidate) {
  ZELClassI* const cls = toClassObject(candidate);
  if (!cls || findDefinedClass(cls->getName()) != cls) return false;
  if (cls->isLocked() || hasInstancesBeyondHeld(*cls)) return false;

  // Both must outlast the class.
  ZELInterfacePtr const metaObject = cls->metaClassObject();
  ZELClient const client = *cls->client();
  if (!clearSubclasses(*cls)) return false;
  metaObject->destroy(&client);
  if (!metaObject->isDestroyed()) return false;

  notifyClassDefinitionsChanged();
  return true;
}

bool clearClassIfChanged(ZELNameID const& className) {
  MClassRef reference(className);
  return reference.isClassFileChanged() && reference.clearClass();
}

RefreshedClass refreshClass(ZELNameID const& className) { return MClassRef(className).refresh(); }

void warnIfClassCannotBeUpdated(ZELNameID const& className) {
  MClassRef(className).warnCannotUpdate();
}

}  // namespace zelo
