// What the names and the class records of a set stand for now.

#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/persist/load/loader.hpp>

namespace zelo {

Loader::Loader(File& file, bool warnOnLoad)
    : file_(file),
      tables_(file.tables()),
      warnOnLoad_(warnOnLoad),
      classes_(tables_.classes.size()),
      progress_(tables_.objects.size()) {
  for (RecordNumber number = 1; number < classes_.size(); ++number) {
    ClassInfo const& record = tables_.classes[number];
    LoadedClass& saved = classes_[number];
    saved.name = orEmpty(file.getName(record.className));
    saved.qualifiedName = qualifyName(file.getName(record.packageName), saved.name);
    classNumbers_.try_emplace(saved.qualifiedName, number);
  }
}

// The records let go of their objects from the last: a set numbers an object before those that it
// refers to, so each release finds its referrer still held, and its cycle test ends where it
// starts.
Loader::~Loader() {
  for (auto record = progress_.rbegin(); record != progress_.rend(); ++record) {
    record->object.release();
  }
}

Loader::LoadedClass* Loader::classAt(RecordNumber number) { return recordAt(classes_, number); }

Loader::LoadedClass* Loader::classOfObject(RecordNumber number) {
  return recordAt(progress_, number) ? classAt(tables_.objects[number].classIndex) : nullptr;
}

bool Loader::standsForDeleted(RecordNumber number) {
  if (number == 0) return true;
  if (!recordAt(progress_, number)) return false;
  if (tables_.objects[number].classIndex == 0) return true;
  keepsObject(number);
  return progress_[number].isDeleted;
}

bool Loader::keepsObject(RecordNumber number) {
  Progress& progress = progress_[number];
  ZELInterfacePtr& object = progress.object;
  if (object && object->isBeingDestroyed()) {
    if (ZELClassI* const cls = classObjectOf(*object)) {
      deletedHandles_.try_emplace(number, DeletedHandle{cls->getName(), object});
    }
    progress.isDeleted = true;
    object.release();
  }
  return !object.isNULL();
}

// Null if there is no such class. Raises what loading and finalising it raise, which also discards
// it, so the next request starts afresh.
ZELClassI* Loader::getClass(LoadedClass& saved) {
  if (ZELClass* const known = zeliToClass(saved.metaObject)) return toClassObject(known);

  ZELNameID const& name = saved.qualifiedName;
  if (name.isNULL() || !classOrClassFileExists(name.c_str(), true)) return nullptr;
  ZELClassI* cls = useClassByName(name, true);
  if (cls) cls = cls->checkClass(true);
  if (cls) saved.metaObject = cls->metaClassObject();
  return cls;
}

ZELDataTypePtr Loader::getDataType(RecordNumber name) const {
  return ZELDataTypePtr(file_.getName(name));
}

// By the class that the object has now, which its constructor may have chosen. A set that was added
// to has a class's record from each save, so the object's own record comes first.
qvArray const* Loader::savedDefaultsOf(RecordNumber number, ZELInterface const& object) {
  ZELClass const* const cls = object.getClass();
  if (!cls) return nullptr;
  RecordNumber const own = tables_.objects[number].classIndex;
  LoadedClass const* const saved = classAt(own);
  if (saved && saved->qualifiedName == cls->getName()) return tables_.classes[own].defaults.get();
  auto const known = classNumbers_.find(cls->getName());
  return known == classNumbers_.end() ? nullptr : tables_.classes[known->second].defaults.get();
}

}  // namespace zelo
