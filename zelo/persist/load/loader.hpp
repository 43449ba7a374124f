#pragma once

// The walk of a load. An object is made when it is first asked for, and from then on every request
// gets that object, also while it is still being restored; that is how cycles end.
//
// Nothing in the tables can be trusted, and nothing that user code can reach stays as it is: any
// step that runs a constructor, a set method or a load hook may delete the object being restored,
// or clear a class. So classes are kept by name, and an object is tested after each such step.

#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/persist/failures.hpp>
#include <zelo/persist/file.hpp>
#include <zelo/persist/saved_forms.hpp>

namespace zelo {

class Loader : public HostAllocated, boost::noncopyable {
 public:
  Loader(File& file, bool warnOnLoad);

  /// The array that an encoded array or a struct form stands for; none if nothing of it loads.
  QvArrayHolder loadHeterogeneousArray(qvArray const* encoded);
  /// The object of that number; null if there is none or it cannot be made.
  ZELInterfacePtr getObject(RecordNumber number) { return loadObject(number, warnOnLoad_); }

 private:
  class ArrayDecoder;

  /// How far the object of one record has come.
  struct Progress {
    ZELInterfacePtr object;
    /// Until then a failure is not final, so that a silent request can be followed by a loud one.
    bool done = false;
    /// Of a value object: how many value objects a copy of it makes.
    std::size_t weight = 0;
  };

  struct LoadedClass {
    ZELNameID qualifiedName;
    char const* name = "";  ///< Without its package.
    ZELInterfacePtr metaObject;
  };

  /// A deleted handle of its class, where the set has one.
  struct DeletedHandle {
    ZELNameID className;
    ZELInterfacePtr object;
  };

  // loader.cpp
  LoadedClass* classAt(RecordNumber number);
  LoadedClass* classOfObject(RecordNumber number);
  /// Whether that number stands for a deleted handle: 0 does, and so does a record without a class,
  /// whose object's end came after it had its number.
  bool isSavedAsDeleted(RecordNumber number);
  ZELClassI* getClass(LoadedClass& saved);
  ZELDataTypePtr getDataType(RecordNumber name) const;
  qvArray const* savedDefaultsOf(RecordNumber number, ZELInterface const& object);

  // objects.cpp
  ZELInterfacePtr loadObject(RecordNumber number, bool warn);
  ZELInterfacePtr createInstance(RecordNumber number, LoadedClass& saved, bool warn);
  /// Whether an object of `cls` may stand for that record. An enumeration has no objects but its
  /// members, and a set holds those only as the values of its struct forms.
  bool mayStandFor(ZELClassI& cls, RecordNumber number);
  ZELInterfacePtr requestAgain(Progress const& progress);
  void buildObject(RecordNumber number);
  void loadCustomValue(RecordNumber number);
  void construct(RecordNumber number);
  void restoreObject(RecordNumber number);
  void restoreChildren(RecordNumber number);
  void restorePutOff();

  // properties.cpp
  QvArrayHolder restoreProperties(ZELInterfacePtr const& object, PVPair const& entries,
                                  qvArray const* defaults);
  void restoreDefaults(ZELInterfacePtr const& object, qvArray const* defaults);
  bool restoreProperty(ZELInterfacePtr const& object, Entry const& entry);
  QvArrayHolder toStruct(PVPair const& entries, qvArray const* defaults);
  void restoreDynamicProperties(ZELInterfacePtr const& object, DynamicPropsInfo const& list);
  void restoreDynamicProperty(ZELInterface& object, RecordNumber metaObject);

  // values.cpp
  /// False if the entry holds no value of that type; `out` then stays as it is.
  bool convertSavedValue(ZELTypedValue& out, Entry const& entry, ZELDataTypePtr const& type);
  QvArrayHolder restoreStoredArray(qvArray const* stored);
  Rewritten restoreSavedValue(qvArray const* value);

  // arrays.cpp
  /// The same one for each request of a record, as for any handle; 0 stands for any number of them.
  ZELInterfacePtr deletedHandle(RecordNumber number, ZELClassI& cls);

  // enumerations.cpp
  QvArrayHolder decodeEnumerationStruct(qvArray const* array);
  std::optional<std::vector<QvArrayHolder>> loadMembers(LoadedClass& saved,
                                                        EnumerationForm const& form);
  QvArrayHolder makeFallbackStruct(EnumerationForm const& form) const;

  File& file_;
  SavedSet& tables_;
  bool warnOnLoad_;
  std::deque<LoadedClass> classes_;
  std::unordered_map<ZELNameID, RecordNumber> classNumbers_;
  std::deque<Progress> progress_;
  std::deque<RecordNumber> putOff_;
  std::unordered_map<RecordNumber, DeletedHandle> deletedHandles_;
  /// The records that the struct forms met so far hold as their members' values.
  std::unordered_set<RecordNumber> enumerationMembers_;
  /// The weight of the value objects that were handed out inside the object being built.
  std::size_t weight_ = 0;
  /// A load is one use of each class that it names, through its class check and each lookup of its
  /// loadobj, so that an edited file is told of once however many objects name the class.
  ClassUse const use_;
};

/// Makes `out` the value of that type that `array` converts to; false without such a conversion,
/// or if the type refuses what it converts to.
bool fromHostArray(ZELTypedValue& out, qvArray const* array, ZELDataTypePtr const& type);

}  // namespace zelo
