#pragma once

// The walk of a load. An object is made when it is first asked for, and from then on every request
// gets that object, also while it is still being restored; that is how cycles end.
//
// A load gives what the recursion would, however deep the graph: each object's values load the
// objects that they refer to completely, and then its load hook runs. The recursion is a stack of
// frames, one for each object under way. Before a step of one asks for objects, each that is not
// yet made gets a frame above it, and the step runs once they are complete; so a step finds what it
// asks for made, and the native stack stays as it is however long a chain is. Only what is asked
// for inside a step and was not foreseen (a constructor's arguments, an enumeration's members,
// user code) recurses, within the bound of the nesting. A custom load's value is foreseen: custom
// saves nest as deep as the save allows, one inside the value of the next.
//
// Nothing in the tables can be trusted, and nothing that user code can reach stays as it is: any
// step that runs a constructor, a set method or a load hook may delete the object being restored,
// or clear a class. So classes are kept by name, and an object is tested after each such step.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/persist/failures.hpp>
#include <zelo/persist/file.hpp>
#include <zelo/persist/saved_forms.hpp>

namespace zelo {

class Loader : public HostAllocated, boost::noncopyable {
 public:
  Loader(File& file, bool warnOnLoad);
  ~Loader();

  // Each call is one use of each class that it names, through its class check and each lookup of
  // its loadobj, so that an edited file is told of once however many objects name the class. The
  // use ends with the call: native code may keep the set open for as long as it likes.

  /// The array that an encoded array or a struct form stands for; none if nothing of it loads.
  QvArrayHolder loadHeterogeneousArray(qvArray const* encoded);
  /// The object of that number; null if there is none or it cannot be made.
  ZELInterfacePtr getObject(RecordNumber number);

 private:
  class ArrayDecoder;

  /// How far the object of one record has come.
  struct Progress {
    ZELInterfacePtr object;
    /// Until then a failure is not final, so that a silent request can be followed by a loud one.
    bool done = false;
    /// Complete, and not yet handed out: the first request gets the object itself.
    bool fresh = false;
    /// Of a value object: how many value objects a copy of it makes.
    std::size_t weight = 0;
    /// Made, and then deleted by user code of the load: the record stands for a deleted handle.
    bool isDeleted = false;
    /// A value object that the one record that refers to it has taken; the record keeps nothing.
    bool isHandedOver = false;
  };

  /// The decoded form of an encoded array of one object, as the first look at the value that holds
  /// it read it. An item reads its value once to find what it asks for and again when it runs,
  /// with all that it asked for made in between: of a long chain, by then the array has left the
  /// caches. The set's arrays stay as they are for as long as it lives, so the form stays true.
  struct SeenObject {
    qvArray const* array = nullptr;
    RecordNumber object = 0;
    RecordNumber classIndex = 0;
  };

  /// What the array decoder reads of an encoded array.
  struct EncodedView {
    std::span<std::size_t const> dimensions;
    std::span<RecordNumber const> objects;
    RecordNumber classIndex = 0;
  };

  /// The steps of restoring one object, in their order. A custom-saved object has only its build,
  /// its children and the word to its class info.
  enum class Stage : std::uint8_t {
    Build,
    Children,
    Defaults,
    Values,
    Hook,
    DynamicProperties,
    Loaded,
    Complete
  };

  /// An object under way, and where its restoring stopped.
  // A chain's frames are all on the stack at once, and each is written on the way up and read
  // again on the way down: the small fields come first, side by side, so that a frame takes no
  // more room than it must.
  struct Frame {
    Frame(RecordNumber number, std::size_t outerWeight)
        : number(number), outerWeight(outerWeight) {}

    RecordNumber number;
    Stage stage = Stage::Build;
    bool knowsWanted = false;
    /// Whether the object has taken each saved value so far.
    bool isComplete = true;
    /// The weight of the value objects handed out inside the object below.
    std::size_t outerWeight;
    std::size_t item = 0;  ///< Within the stage: a child, a default, a value or a property.
    /// Where the objects that the next item asks for begin on the loader's stack of them, and the
    /// next of them to be seen to.
    std::size_t firstWanted = 0;
    std::size_t nextWanted = 0;
    qvArray const* defaults = nullptr;
    PVPair const* entries = nullptr;
    DynamicPropsInfo const* dynamic = nullptr;
    /// Of the next item's value, if it is one object.
    SeenObject seen;
    std::vector<RecordNumber> children;
    /// The value objects that only this object refers to, whose records let them go with it.
    std::vector<RecordNumber> handedOver;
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
  /// Whether that number stands for a deleted handle, asked after the user code of its load: 0
  /// does, so does a record without a class, whose object's end came after it had its number in the
  /// save, and so does a record whose object user code of the load has deleted.
  bool standsForDeleted(RecordNumber number);
  /// Whether the record still has its object. One that user code has deleted is dropped, and is
  /// kept as the record's deleted handle, so that every later request gets that same one.
  bool keepsObject(RecordNumber number);
  ZELClassI* getClass(LoadedClass& saved);
  ZELDataTypePtr getDataType(RecordNumber name) const;
  qvArray const* savedDefaultsOf(RecordNumber number, ZELInterface const& object);

  // objects.cpp
  ZELInterfacePtr loadObject(RecordNumber number, bool warn);
  ZELInterfacePtr createInstance(RecordNumber number, LoadedClass& saved, bool warn);
  /// Whether an object of `cls` may stand for that record. An enumeration has no objects but its
  /// members, and a set holds those only as the values of its struct forms.
  bool mayStandFor(ZELClassI& cls, RecordNumber number);
  ZELInterfacePtr handOut(RecordNumber number);
  ZELInterfacePtr requestAgain(Progress const& progress);
  /// Whether the record of a value object may let it go once the object that asked first for it is
  /// complete: the set's records refer to it once, so no later request comes from them.
  bool mayHandOver(RecordNumber number);
  void countReferrals();
  bool begin(RecordNumber number, bool warn);
  void complete(std::size_t bottom);
  bool advance(Frame& frame);
  void endFrame(bool isAbandoned);
  void buildObject(RecordNumber number);
  void loadCustomValue(RecordNumber number);
  void construct(RecordNumber number);

  // restoring.cpp
  bool findNextItem(Frame& frame);
  void runStep(Frame& frame);
  void enterStage(Frame& frame, Stage stage);
  std::size_t itemsOf(Frame const& frame) const;
  void runItem(Frame& frame);
  void runLoadHook(Frame const& frame);
  /// Appends to `wanted` what the item of `frame` asks for.
  void addWantedBy(Frame& frame, std::vector<RecordNumber>& wanted);
  std::vector<RecordNumber> childrenOf(RecordNumber number);
  void addChild(RecordNumber parent, RecordNumber child);

  // properties.cpp
  // Each restores into the object of record `number`, if it still stands once its value is made.
  void restoreDefault(RecordNumber number, char const* name, qvArray const* saved);
  bool restoreProperty(RecordNumber number, Entry const& entry, qvArray const* defaults);
  /// restoreProperty of an array or an object into a property that takes arrays as they are.
  bool restoreArray(RecordNumber number, PropertyMember const& property, Entry const& entry);
  /// Whether each value object in `value` is held by it alone, or besides by the record that has
  /// handed it to the object being restored, and that no request will get it from again.
  bool isHeldByValueAlone(qvArray const* value) const;
  /// The saved name of that number, split at its last dot.
  QualifiedName const& savedName(RecordNumber name);
  QvArrayHolder toStruct(PVPair const& entries, qvArray const* defaults);
  void restoreDynamicProperty(RecordNumber number, RecordNumber metaObject);
  void attachDynamicProperty(RecordNumber number, RecordNumber metaObject);
  bool isDynamicProperty(RecordNumber metaObject);

  // values.cpp
  /// False if the entry holds no value of that type; `out` then stays as it is. `defaults` are
  /// those that the set saved for the class of a property set's entry, if any: the default of the
  /// entry's property tells what type the bits of an integer were saved from.
  bool convertSavedValue(ZELTypedValue& out, Entry const& entry, ZELDataTypePtr const& type,
                         qvArray const* defaults = nullptr);
  /// What type an integer entry of the property of that name was saved from, where the saved
  /// `defaults` of its class tell it: 0 where nothing tells, else a type that values.cpp numbers.
  /// Asked once for each class and name, since a row of objects asks the same for each.
  std::uint8_t savedIntegerType(qvArray const* defaults, RecordNumber name);
  /// Appends the objects that converting the entry asks for, in their order. False if the walk
  /// met the bound of the nesting, and found only some.
  bool collectObjects(Entry const& entry, std::vector<RecordNumber>& found);
  bool collectObjects(qvArray const* stored, std::vector<RecordNumber>& found);
  qvArray const* storedArrayAt(std::uint32_t number) const;
  QvArrayHolder restoreStoredArray(qvArray const* stored);
  Rewritten restoreSavedValue(qvArray const* value);

  // arrays.cpp
  /// The same one for each request of a record, as for any handle; 0 stands for any number of them.
  ZELInterfacePtr deletedHandle(RecordNumber number, ZELClassI& cls);
  /// Keeps on `frame` the form of `stored`, the value of its next item, if it is one object.
  void noteSeen(Frame& frame, qvArray const* stored);
  /// What restoring `stored` gives, if it is the value that the innermost frame has seen.
  Rewritten decodeSeen(qvArray const* stored);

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
  /// How many times the set's property sets and custom values refer to each record, up to 2,
  /// counted when a value object is first handed out. A default that a class saved counts as 2:
  /// each object of the class asks for it.
  std::vector<std::uint32_t> referrals_;
  std::unordered_map<RecordNumber, DeletedHandle> deletedHandles_;
  /// The records that the struct forms met so far hold as their members' values.
  std::unordered_set<RecordNumber> enumerationMembers_;
  /// The objects under way, innermost last. A deque, so that a frame stays where it is.
  std::deque<Frame> frames_;
  /// What the next item of each frame asks for, the innermost frame's last: one stack for all of
  /// them, so that a step allocates nothing of its own.
  std::vector<RecordNumber> wanted_;
  /// The answers of savedIntegerType, for each class's saved defaults by the number of a name, and
  /// the last class asked.
  static constexpr std::uint8_t kNotYetAsked = 0xFF;
  std::unordered_map<qvArray const*, std::vector<std::uint8_t>> savedIntegerTypes_;
  qvArray const* lastDefaults_ = nullptr;
  std::vector<std::uint8_t>* lastSavedIntegerTypes_ = nullptr;
  /// The saved names that the property sets have asked for, by their numbers, split.
  std::vector<std::optional<QualifiedName>> splitNames_;
  /// The weight of the value objects that were handed out inside the object being built.
  std::size_t weight_ = 0;
};

/// Whether `object` is still there. One that user code has deleted is dropped. The object of a
/// record asks Loader::keepsObject, which remembers that it was deleted.
inline bool survives(ZELInterfacePtr& object) {
  if (object && object->isBeingDestroyed()) object.release();
  return !object.isNULL();
}

/// Rebuilt by its class's custom load alone, from a value that its custom save gave.
inline bool isCustomSaved(ObjectInfo const& record) {
  return record.customSaveValueIndex != 0 && record.propertySetIndex == 0;
}

/// The property of `object` that a saved name denotes and that a load may write, if there is one.
/// "C.P" is the private P of the ancestor C.
std::optional<PropertyMember> loadableProperty(ZELInterface const& object, char const* savedName);
std::optional<PropertyMember> loadableProperty(ZELInterface const& object,
                                               QualifiedName const& savedName);

/// Makes `out` the value of that type that `array` converts to; false without such a conversion,
/// or if the type refuses what it converts to.
bool fromHostArray(ZELTypedValue& out, qvArray const* array, ZELDataTypePtr const& type);

}  // namespace zelo
