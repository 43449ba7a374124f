// Applying a change of a class's file: the class is cleared, and its next use reads the file again.
// A class that cannot be cleared keeps its definition, and the user is told why.

#include <algorithm>
#include <vector>

#include <zelo/bridge/startup.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/messages.hpp>

namespace zelo {
namespace {

/// The use that is open: how many roads have joined it, and the classes of whose files it has told
/// the user. Never freed, so that no name outlives the dictionary.
struct OpenUse {
  int depth = 0;
  std::vector<ZELNameID> told;
};

OpenUse& openUse() {
  static OpenUse& use = *new OpenUse;
  return use;
}

bool hasUseToldOf(ZELNameID const& name) {
  std::vector<ZELNameID> const& told = openUse().told;
  return std::find(told.begin(), told.end(), name) != told.end();
}

void noteUseToldOf(ZELNameID const& name) {
  if (openUse().depth > 0) openUse().told.push_back(name);
}

/// The ancestors of a class whose files may have changed. A class that is not finalised has none
/// yet: its initialisation reads each superclass as if it were used by name.
std::vector<ZELNameID> changedAncestors(ZELClass const* cls) {
  std::vector<ZELNameID> names;
  ZELClassI const* const object = toClassObject(cls);
  if (!object || !object->isFinalized()) return names;
  std::vector<Ancestor> const& hierarchy = object->ancestry().hierarchy();
  for (std::size_t i = 1; i < hierarchy.size(); ++i) {  // The first is the class itself.
    MDefinedClassInfo* const info = toMDefinedClassInfo(hierarchy[i].cls);
    if (info && info->getClassFileHandle().fileChanged()) names.push_back(hierarchy[i].name);
  }
  return names;
}

/// A class of whatever origin, held by its name for as long as it takes to update it.
///
/// A use of a class is a use of each of its ancestors, since it was built over them. So each of
/// them is read again as if it were used by name, and when one of them goes, the class goes with it
/// and is read again too.
class MClassRef {
 public:
  explicit MClassRef(ZELNameID name) : name_(std::move(name)) { lookUp(false); }

  bool isClassFileChanged() const { return info_ && info_->getClassFileHandle().fileChanged(); }

  bool clearClass() {
    bool const cleared = clearClassIfUnused(class_);
    lookUp(false);  // Even a failed attempt can run delete methods.
    return cleared;
  }

  /// True if the class has gone, with an ancestor or for its own file.
  bool clearIfChanged() { return refreshAncestors() || (isClassFileChanged() && clearClass()); }

  RefreshedClass refresh() {
    if (!MClassFileHandle::anyFileChanged()) return {class_, false};
    if (refreshAncestors()) {
      lookUp(true);
      return {class_, true};
    }
    return refreshOwnFile();
  }

  /// Also for each ancestor. Each file that the open use has told of already is left out.
  void warnCannotUpdate() const {
    warnOnceForOwnFile();
    for (ZELNameID const& name : changedAncestors(class_)) MClassRef(name).warnOnceForOwnFile();
  }

 private:
  void lookUp(bool load) {
    class_ = lookupClassByName(name_, load);
    info_ = toMDefinedClassInfo(class_);
  }

  /// True if one of them took the class with it. That can happen even where the ancestor stays,
  /// since clearing it clears what it can of its subclasses.
  bool refreshAncestors() {
    std::vector<ZELNameID> const names = changedAncestors(class_);
    if (names.empty()) return false;
    ZELInterfacePtr const metaObject = toClassObject(class_)->metaClassObject();
    for (ZELNameID const& name : names) MClassRef(name).refreshOwnFile();
    lookUp(false);
    return metaObject->isDestroyed();
  }

  RefreshedClass refreshOwnFile() {
    if (!isClassFileChanged()) return {class_, false};
    bool const cleared = clearClass();
    if (cleared) {
      lookUp(true);
    } else {
      checkClassFile();
    }
    return {class_, cleared};
  }

  /// A file is marked as told of only once the user has heard of it: one that proves unchanged
  /// now may still change within the use, under user code that it runs.
  void warnOnceForOwnFile() const {
    if (!isClassFileChanged() || hasUseToldOf(name_)) return;
    if (warnForOwnFile()) noteUseToldOf(name_);
  }

  /// True if it warned.
  bool warnForOwnFile() const {
    constexpr char const* kID = "VELKOR:class:cannotUpdateClass";
    switch (checkClassFile()) {
      case ClassFileState::Edited:
        issueMessageWarning(kID, Message::WARN_ZELO_CANNOT_UPDATE_CLASS_EDITED, name_);
        return true;
      case ClassFileState::Missing:
        issueMessageWarning(kID, Message::WARN_ZELO_CANNOT_UPDATE_CLASS_MISSING, name_);
        return true;
      case ClassFileState::Replaced: {
        MClassFileHandle const& file = info_->getClassFileHandle();
        issueMessageWarning(kID, Message::WARN_ZELO_CANNOT_UPDATE_CLASS_NEW, name_,
                            file.currentDirectory(), file.originalDirectory());
        return true;
      }
      case ClassFileState::Unchanged:
        return false;
    }
    return false;
  }

  ClassFileState checkClassFile() const {
    return info_ ? info_->getClassFileHandle().checkClassFile() : ClassFileState::Unchanged;
  }

  ZELNameID name_;
  ZELClass* class_ = nullptr;
  MDefinedClassInfo* info_ = nullptr;
};

/// Clears each subclass that can go alone, also after one has stayed.
void clearSubclasses(ZELClassI const& cls) {
  std::vector<ZELNameID> names;
  for (ZELClassI const* const subclass : cls.subclasses()) names.push_back(subclass->getName());
  for (ZELNameID const& name : names) {
    if (ZELClass* const subclass = findDefinedClass(name)) clearClassIfUnused(subclass);
  }
}

}  // namespace

bool clearClassIfUnused(ZELClass* candidate) {
  ZELClassI* const cls = toClassObject(candidate);
  if (!cls || findDefinedClass(cls->getName()) != cls) return false;
  if (cls->isLocked() || cls->hasInstancesBeyondHeld()) return false;

  // It must outlast the class.
  ZELInterfacePtr const metaObject = cls->metaClassObject();
  if (!cls->endWithSubclasses()) {
    // The base stays, with its name: those of its subclasses that can go alone still do.
    ZELClassI* const stays = toClassObject(zeliToClass(metaObject));
    if (stays && findDefinedClass(stays->getName()) == stays) clearSubclasses(*stays);
    return false;
  }
  notifyClassDefinitionsChanged();
  return true;
}

ClassUse::ClassUse() { ++openUse().depth; }

ClassUse::~ClassUse() {
  if (--openUse().depth == 0) openUse().told.clear();
}

ZELClassI* useClassByName(ZELNameID const& className, bool load) {
  ClassUse const use;
  // Most uses find no file marked, and need not look the class up twice.
  if (MClassFileHandle::anyFileChanged()) {
    MClassRef cls(className);
    cls.refresh();
    cls.warnCannotUpdate();
  }
  return lookupClassByName(className, load);
}

bool clearClassIfChanged(ZELNameID const& className) {
  return MClassFileHandle::anyFileChanged() && MClassRef(className).clearIfChanged();
}

// This looks the class up whether or not a file is marked, and so costs a lookup on every call.
// `cls` is the class that stands under the name afterwards, null if none does; an error of reading
// the file again passes through. `reloaded` says that the class that stood there when the call
// began is gone, and with it every meta-object, method table and handle that a caller took from it;
// a caller that kept none of them may go on with `cls`. A name that has no class yet gets none,
// since nothing is loaded for it, and nobody is warned: a caller that goes on to use the class
// takes useClassByName, which warns.
RefreshedClass refreshClass(ZELNameID const& className) { return MClassRef(className).refresh(); }

}  // namespace zelo
