#pragma once

// The walk of a save. Each name, class and object gets its number when it is first met, before what
// it holds is walked; that is how shared and cyclic references survive.

#include <deque>
#include <optional>
#include <unordered_map>

#include <zelo/classes/class_object.hpp>
#include <zelo/persist/file.hpp>
#include <zelo/persist/saved_forms.hpp>

namespace zelo {

class Saver : public HostAllocated, boost::noncopyable {
 public:
  explicit Saver(File& file) : file_(file), tables_(file.tables()) {}

  /// What stands for an array of objects: its encoded array or, for an enumeration, its struct
  /// form.
  QvArrayHolder encodeObjectArray(qvArray const* array);
  /// The number of `object`, which is saved if it is new. 0 for null and for an object that is
  /// deleted when it is first met.
  RecordNumber getObjectIndex(ZELInterface* object);
  /// Saves the objects that were put off, and settles which are saved as deleted.
  void finish();

 private:
  /// An object that has its number.
  struct Job {
    ZELInterfacePtr object;
    RecordNumber number;
    int customSaveDepth;  ///< Where it was met.
  };

  struct KnownClass {
    ZELInterfacePtr metaObject;  ///< Keeps the key from being another class's.
    RecordNumber number;
    std::unordered_map<ZELNameID, QvArrayHolder> encodedMembers;
  };

  // objects.cpp
  void saveObject(Job const& job);
  void settleDeleted();
  RecordNumber saveCustomValue(ZELNameID const& className, ZELTypedValue const& value);
  RecordNumber addPropertySet(ZELInterface& object);
  std::optional<Entry> saveProperty(ZELInterface& object, PropertyMember const& property);
  RecordNumber addDynamicPropsInfo(ZELInterface const& object);
  void saveChildren(ZELInterface const& parent, ObjectInfo& record);
  RecordNumber getClassIndex(ZELClassI* cls);
  QvArrayHolder saveDefaults(ZELClassI const& cls);

  // values.cpp
  std::optional<Entry> storeValue(RecordNumber name, ZELDataTypePtr const& type, ZELValue value);
  QvArrayHolder prepareForStoring(QvArrayHolder value);
  Rewritten prepareSavedValue(qvArray const* value);
  QvArrayHolder encodeByNumbers(qvArray const* array);
  QvArrayHolder encodeEnumerationArray(ZELClassI& cls, qvArray const* array);
  QvArrayHolder encodeMember(ZELClassI& cls, ZELNameID const& name);

  File& file_;
  SavedSet& tables_;
  std::unordered_map<ZELInterface const*, KnownClass> classes_;
  std::unordered_map<ZELInterface const*, RecordNumber> objectNumbers_;
  /// Every object that has a number; holding it keeps its address from being another's.
  std::deque<std::pair<ZELInterfacePtr, RecordNumber>> objects_;
  std::deque<Job> putOff_;
  int customSaveDepth_ = 0;
};

}  // namespace zelo
