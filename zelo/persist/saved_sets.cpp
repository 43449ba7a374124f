// The ways into a save and a load, and the wrapper in which the host carries the File of one from
// call to call.
//
// To save, the host hands over each object array and gets its encoded form; last it hands over the
// wrapper itself, and gets the saved cell. To load, it hands over that cell and gets a wrapper, and
// then each encoded form.

#include <zelo/bridge/object_functions.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/upcalls.hpp>
#include <zelo/persist/failures.hpp>
#include <zelo/persist/load/loader.hpp>
#include <zelo/persist/save/saver.hpp>
#include <zelo/persist/saved_sets.hpp>

namespace zelo {
namespace {

struct FileWrapperCI final : BuiltinClassInfo {
  FileWrapperCI()
      : BuiltinClassInfo(
            {.name = "FileWrapper__", .isHidden = true, .connectAccess = MemberAccess::Private}) {}

  void populateClass(ZELClass*, ZELClient const*) override {}
  void destroyInstanceData(ZELInterface*, void* file) override { delete static_cast<File*>(file); }
};

QvArrayHolder makeWrapperArray(std::unique_ptr<File> file) {
  if (!file) return {};
  ZELClass* const cls = getFileWrapperClass();
  ZELInterfacePtr const wrapper = cls->createDefaultInstance();
  wrapper->setInstanceData(cls->getName(), file.release());
  return owned(omCreateZELOScalar(wrapper));
}

/// Null for anything but a wrapper, and for a FileWrapper__ object that somebody made by hand.
File* getFileOfWrapperArray(qvArray const* array) {
  ZELInterface const* const object = omGetFirstElementInterface(array);
  ZELClass const* const cls = object ? object->getClass() : nullptr;
  if (!cls || cls != getFileWrapperClass()) return nullptr;
  return static_cast<File*>(object->getInstanceData(cls->getName()));
}

/// Hands `array` to the host, as the temporary that it expects.
qvArray* handOver(QvArrayHolder array) {
  qvSetArrayScope(array.get(), kQvTemporary);
  return array.release();
}

/// A saved cell of the old layout carries the one array that was saved with it.
QvArrayHolder loadOldLayout(File& file) {
  qvArray const* const values = file.tables().carriedValue.get();
  bool const hasValue = values && qvIsCell(values) && !qvIsEmpty(values);
  qvArray const* const encoded = hasValue ? qvGetCell_730(values, 0) : nullptr;
  if (!encoded || encoded->get_class_id() != kQvUint32) {
    warnFileInconsistent();
    return {};
  }
  return file.loader().loadHeterogeneousArray(encoded);
}

}  // namespace

ZELClass* getFileWrapperClass() {
  ZELNameID const& name = knownName<"FileWrapper__">();
  if (!classExists(name)) ZELClass::addGlobalClass(new FileWrapperCI);
  // Checked rather than just finalised: a first use that runs out of memory discards the class, and
  // the next save makes it anew instead of meeting a half-built class that makes no instances.
  return findDefinedClass(name)->checkClass(true);
}

qvArray* saveObjects(qvArray const* value, qvArray** savedSet) {
  if (File* const file = getFileOfWrapperArray(value)) {
    return qvCreateSharedDataCopy(file->writeBlob());
  }
  if (!*savedSet) *savedSet = makeWrapperArray(std::make_unique<File>()).release();
  File* const file = getFileOfWrapperArray(*savedSet);
  if (!file) raiseInvalidHandle();
  return value ? handOver(file->saver().encodeObjectArray(value)) : nullptr;
}

qvArray* loadObjects(qvArray const* saved, qvArray** savedSet) {
  if (!saved || !qvIsCell(saved)) {
    return savedSet ? omLoadZELOInterfaceArray(*savedSet, saved) : nullptr;
  }
  std::unique_ptr<File> file = File::readBlob(saved, true);
  if (file && file->tables().isOldLayout) return handOver(loadOldLayout(*file));
  return handOver(makeWrapperArray(std::move(file)));
}

qvArray* omLoadZELOInterfaceArray(qvArray const* wrapper, qvArray const* saved) {
  File* const file = getFileOfWrapperArray(wrapper);
  return file ? handOver(file->loader().loadHeterogeneousArray(saved)) : nullptr;
}

qvArray* omGetZELOFileWrapper(qvArray const* savedCell) {
  return handOver(makeWrapperArray(File::readBlob(savedCell, false)));
}

void omGetZELOInterface(qvArray const* wrapper, unsigned int number) {
  if (File* const file = getFileOfWrapperArray(wrapper)) file->loader().getObject(number);
}

}  // namespace zelo
