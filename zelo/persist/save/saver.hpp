#pragma once

// The walk of a save. Each name, class and object gets its number when it is first met, before what
// it holds is walked; that is how shared and cyclic references survive.
//
// A save runs its user code (custom saves, get methods, property events) as the recursion would,
// however deep the graph, on a stack of frames, one for each object under way. A step of an object
// (its custom save, one property, its class, one dynamic property, one child) only numbers the new
// objects that it meets; before the next step, those are saved completely, in their order. The rest
// of a step after it meets an object runs no user code but the PostGet of the property read, which
// waits on the frame until then. An object met again before its save began is saved where it is
// met, as the recursion would have saved it there. So only the numbers differ from the recursion's,
// and the native stack stays as it is however long a chain is.

#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include <zelo/classes/class_object.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/objects/property_access.hpp>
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
  /// Settles which objects are saved as deleted, once all user code of the save has run.
  void finish();

 private:
  /// An object that has its number.
  struct Job {
    ZELInterfacePtr object;
    RecordNumber number;
    int customSaveDepth;  ///< Where it was met.
  };

  /// The objects that a step numbered, to be saved in their order once it is over.
  struct Numbered {
    std::vector<Job> jobs;
    std::size_t next = 0;
  };

  /// The steps of saving one object, in their order. A custom-saved object has no properties and no
  /// children.
  enum class Stage { Start, Properties, Class, DynamicProperties, Children, Done };

  /// An object under way, and where its save stopped.
  struct Frame : boost::noncopyable {
    explicit Frame(Job job) : job(std::move(job)) {}

    Job job;
    Stage stage = Stage::Start;
    std::size_t item = 0;  ///< Within the stage: a property, a dynamic property or a child.
    Numbered numbered;
    /// Kept for the walk, since user code may delete the object and then clear its class.
    ZELInterfacePtr metaClass;
    /// Whose properties, dynamic properties and children are saved: a custom save may name another.
    ZELInterfacePtr subject;
    bool isCustom = false;
    bool savesChildren = false;
    std::vector<PropertyMember> properties;
    RecordNumber propertySet = 0;
    std::vector<ZELInterfacePtr> items;  ///< The dynamic properties' objects, or the children.
    RecordNumber lastChild = 0;
    /// The value of the property read last, handed back once the objects that it holds are saved,
    /// and the contexts in which it was read, which it lives in until then.
    std::optional<LanguageCallGuard> contexts;
    std::optional<PropertyLoan> loan;
  };

  struct KnownClass {
    ZELInterfacePtr metaObject;  ///< Keeps the key from being another class's.
    RecordNumber number;
    std::unordered_map<ZELNameID, QvArrayHolder> encodedMembers;
  };

  // walking.cpp
  RecordNumber numberObject(ZELInterface* object);
  RecordNumber numberAsCopy(ZELInterface* object);
  RecordNumber addObject(ZELInterface* object);
  /// Where an object met now waits for its save: after the step under way, or outside any object.
  Numbered& numberedNow();
  void saveNumbered();
  bool beginNext(Numbered& numbered);
  void complete(std::size_t bottom);
  bool advance(Frame& frame);
  std::size_t itemsOf(Frame const& frame) const;
  void runItem(Frame& frame);
  void settleDeleted();

  // objects.cpp
  void enterStage(Frame& frame, Stage stage);
  RecordNumber addPropertySet(Frame& frame);
  RecordNumber addDynamicPropsInfo(Frame& frame);
  void startObject(Frame& frame);
  RecordNumber saveCustomValue(ZELNameID const& className, ZELTypedValue const& value);
  void saveProperty(Frame& frame, PropertyMember const& property);
  void saveDynamicProperty(Frame& frame, ZELInterface* metaObject);
  void saveChild(Frame& frame, ZELInterface* child);
  RecordNumber getClassIndex(ZELClassI* cls);
  QvArrayHolder saveDefaults(ZELClassI const& cls);

  // values.cpp
  /// `isStored`: `value` is what a property stores, which stays its own and unchanged meanwhile.
  std::optional<Entry> storeValue(RecordNumber name, ZELDataTypePtr const& type, ZELValue value,
                                  bool isStored = false);
  bool isEncodedAsItStands(qvArray const* array) const;
  QvArrayHolder prepareForStoring(QvArrayHolder value);
  Rewritten prepareSavedValue(qvArray const* value);
  /// `asCopies`: each value object is numbered as the copy that the host would be handed.
  QvArrayHolder encodeArray(qvArray const* array, bool asCopies = false);
  QvArrayHolder encodeByNumbers(qvArray const* array, bool asCopies = false);
  QvArrayHolder encodeEnumerationArray(ZELClassI& cls, qvArray const* array);
  QvArrayHolder encodeMember(ZELClassI& cls, ZELNameID const& name);

  File& file_;
  SavedSet& tables_;
  std::unordered_map<ZELInterface const*, KnownClass> classes_;
  std::unordered_map<ZELInterface const*, RecordNumber> objectNumbers_;
  /// Every object that has a number; holding it keeps its address from being another's.
  std::deque<std::pair<ZELInterfacePtr, RecordNumber>> objects_;
  /// Whether the save of the object of each number has begun.
  std::vector<bool> started_;
  /// What was numbered outside any object's save: in the values that the host hands over.
  Numbered outermost_;
  /// The objects under way, innermost last. A deque, so that a frame stays where it is.
  std::deque<Frame> frames_;
  int customSaveDepth_ = 0;
};

/// An object whose end has begun is invalid, and is saved as a deleted one, whose load gives one.
/// Once true it stays so; false may change with any user code that the save runs.
bool isSavedAsDeleted(ZELInterface const& object);

}  // namespace zelo
