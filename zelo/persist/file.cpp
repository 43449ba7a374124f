#include <zelo/persist/blob.hpp>
#include <zelo/persist/failures.hpp>
#include <zelo/persist/file.hpp>
#include <zelo/persist/load/loader.hpp>
#include <zelo/persist/save/saver.hpp>

namespace zelo {

File::File() { tables_.isBlobBigEndian = varnGetFormatEndian(varnGetFormatType()) == 1; }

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
  if (file->tables_.isOldLayout) file->savedCell_ = QvArrayHolder::sharedCopyOf(savedCell);
  return file;
}

Saver& File::saver() {
  if (!saver_) saver_ = std::make_unique<Saver>(*this);
  return *saver_;
}

Loader& File::loader() {
  if (!loader_) loader_ = std::make_unique<Loader>(*this, warnOnLoad_);
  return *loader_;
}

qvArray const* File::writeBlob() {
  saver().finish();
  if (!savedCell_) savedCell_ = writeSavedCell(tables_);
  return savedCell_.get();
}

char const* File::getName(RecordNumber number) const {
  return number != 0 && number <= tables_.names.size() ? tables_.names[number - 1].c_str()
                                                       : nullptr;
}

RecordNumber File::getNameIndex(char const* name) {
  if (!name) return 0;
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
