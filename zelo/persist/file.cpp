/*
 * Keeps the tables of one set: decodes them from a saved cell or starts them empty, numbers their
 * names, and encodes them again. A set of the old layout is brought up to the current one as soon
 * as it is read, so the load that follows meets a single form. Saver and loader are made on first
 * request and work on those same tables.
 */
#include <utility>

#include <zelo/core/meta_casts.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/meta/schema.hpp>
#include <zelo/persist/blob.hpp>
#include <zelo/persist/failures.hpp>
#include <zelo/persist/file.hpp>
#include <zelo/persist/load/loader.hpp>
#include <zelo/persist/save/saver.hpp>

namespace zelo {

File::File() { tables_.isBlobBigEndian = varnGetFormatEndian(varnGetFormatType()) == 1; }

// Defined here because destroying the unique_ptr members needs Saver and Loader complete, and the
// header only declares them.
File::~File() = default;

std::unique_ptr<File> File::readBlob(qvArray const* savedCell, bool warnOnLoad) {
  std::optional<SavedSet> set = readSavedCell(savedCell);
  if (!set) {
    warnFileInconsistent();
    return nullptr;
  }
  auto file = std::make_unique<File>();
  file->tables_ = std::move(*set);
  file->warnOnLoad_ = warnOnLoad;
  if (file->tables_.isOldLayout) {
    file->upgradeOldLayout();
    file->savedCell_ = QvArrayHolder::sharedCopyOf(savedCell);
  }
  return file;
}

// An older version calls the type "any" otherwise, and keeps a dynamic property as a bare entry.
// The tables are made to say what the current layout says, so that a set means one thing whichever
// version it came from, also once it is added to and written anew.
void File::upgradeOldLayout() {
  for (PVPair& value : tables_.customSaveValues) {
    for (Entry& entry : value) {
      if (compareText(getName(entry.name), "VELKOR array") == 0) entry.name = getNameIndex("any");
    }
  }

  RecordNumber metaClass = 0;
  for (DynamicPropsInfo& list : tables_.dynamicPropsLists) {
    // The exchange empties oldEntries, so each bare entry becomes a meta-object just once.
    for (Entry const& entry : std::exchange(list.oldEntries, {})) {
      // One class record serves all converted entries, and a set without bare entries gets none.
      if (metaClass == 0) {
        QualifiedName const name = splitQualifiedName(metaDynamicPropertyClassID().c_str());
        metaClass = appendRecord(tables_.classes);
        tables_.classes[metaClass].packageName = getNameIndex(name.package.c_str());
        tables_.classes[metaClass].className = getNameIndex(name.unqualified.c_str());
      }
      list.metaObjects.push_back(addDynamicProperty(metaClass, entry));
    }
  }
}

// The meta-object as a save makes it, of which a load takes the property, with its type "any".
RecordNumber File::addDynamicProperty(RecordNumber metaClass, Entry const& entry) {
  using Schema = SchemaDynamicProperty;
  RecordNumber const properties = appendRecord(tables_.propertySets);
  tables_.propertySets[properties] = {
      {getNameIndex(Schema::kNameProperty), EntryKind::Text, entry.name},
      {getNameIndex(Schema::kTypeProperty), EntryKind::Text, getNameIndex("any")},
      {getNameIndex(Schema::kValueProperty), entry.kind, entry.value}};
  RecordNumber const object = appendRecord(tables_.objects);
  tables_.objects[object] = {.classIndex = metaClass, .propertySetIndex = properties};
  return object;
}

Saver& File::saver() {
  if (!saver_) saver_ = std::make_unique<Saver>(*this);
  return *saver_;
}

Loader& File::loader() {
  // The loader sizes its class and object records from the tables when it is made, so the records
  // that upgradeOldLayout appends must be there before the first call.
  if (!loader_) loader_ = std::make_unique<Loader>(*this, warnOnLoad_);
  return *loader_;
}

qvArray const* File::writeBlob() {
  // Comes before the test of savedCell_, since finishing may still add to the set and so reset a
  // cell written earlier.
  saver().finish();
  if (!savedCell_) savedCell_ = writeSavedCell(tables_);
  return savedCell_.get();
}

char const* File::getName(RecordNumber number) const {
  // Numbers start at 1: with three names, 3 gives names[2], while 0 and 4 give null.
  return number != 0 && number <= tables_.names.size() ? tables_.names[number - 1].c_str()
                                                       : nullptr;
}

RecordNumber File::getNameIndex(char const* name) {
  if (!name) return 0;
  // Catches up on names that were read or appended since the last call. After a set with three
  // names is read, the first call indexes 1 to 3; a new name then becomes 4 and enters the map on
  // the next call. Of equal names the highest number wins.
  for (; indexedNames_ < tables_.names.size(); ++indexedNames_) {
    nameNumbers_[tables_.names[indexedNames_].view()] = indexedNames_ + 1;
  }
  if (auto const known = nameNumbers_.find(name); known != nameNumbers_.end()) return known->second;
  tables_.names.emplace_back(name);
  return static_cast<RecordNumber>(tables_.names.size());
}

ZELInterfacePtr File::interfaceAt(int index) { return loader().getObject(index); }

int File::indexOfInterface(ZELInterface* object) {
  return static_cast<int>(saver().getObjectIndex(object));
}

}  // namespace zelo
