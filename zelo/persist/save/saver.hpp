#pragma once

// The walk of a save. Each name, class and object gets its number when it is first met, before what
// it holds is walked; that is how shared and cyclic references survive.
//
// A save numbers things, and runs its user code (custom saves, get methods, property events), as a
// depth-first recursion would: an object met for the first time is saved at once, before anything
// after it is numbered. It does so however deep the graph, on a stack of its own that holds two
// kinds of work, innermost last:
//
// - A frame for each object under way. A step of an object (its custom save, one property, its
//   class, one dynamic property, one child) meets at most one new object, which is saved before the
//   next step; the PostGet of a property read waits on the frame until the value is stored.
// - A value under way for each array that is being stored (a property's value, a custom-save value,
//   a class's defaults, an enumeration member). Preparing it for the set numbers every object,
//   class and member name inside it; the walk lists those numberings first, in the order in which
//   the recursion would make them (its needs), then meets them one by one, and an object or a class
//   met new is saved, or given its defaults, before the next. Once all are met, the prepared array
//   is made from their numbers, and only then numbered itself, as the recursion numbers it.
//
// So the numbers, the stored arrays and the order of user code are those of the recursion, and the
// native stack stays as it is however long a chain is.

#include <deque>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include <zelo/classes/class_object.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/stable_stack.hpp>
#include <zelo/objects/object.hpp>
#include <zelo/objects/property_access.hpp>
#include <zelo/persist/file.hpp>
#include <zelo/persist/saved_forms.hpp>

namespace zelo {

class Saver : public HostAllocated, boost::noncopyable {
 public:
  explicit Saver(File& file)
      : file_(file), tables_(file.tables()), settledEnds_(ZELInterfaceI::endsBegun()) {}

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

  /// The objects that a step numbered, to be saved in their order once it is over: the end of
  /// `jobs_` from `first` on, of which those before `next` are begun.
  struct Numbered {
    std::size_t first = 0;
    std::size_t next = 0;
  };

  /// The steps of saving one object, in their order. A custom-saved object has no properties and no
  /// children.
  enum class Stage { Start, Properties, Class, DynamicProperties, Children, Done };

  /// An object under way, and where its save stopped.
  struct Frame : boost::noncopyable {
    Frame(Job job, std::size_t jobs) : job(std::move(job)), numbered{jobs, jobs} {}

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
    /// The class of the subject, whose properties are followed as it has them when each is reached.
    ZELInterfacePtr propertyClass;
    ZELClassI::HierarchyPlace place;
    /// The property of the step under way, good until user code runs.
    PropertyMember const* property = nullptr;
    RecordNumber propertySet = 0;
    /// The meta-objects of the dynamic properties reached so far, in their order, and the one of
    /// the step under way.
    std::vector<ZELInterfacePtr> dynamicProperties;
    ZELInterfacePtr dynamicProperty;
    /// The child to be saved next; after its save, the one whose next sibling follows.
    ZELInterfacePtr child;
    bool isChildSaved = false;
    RecordNumber lastChild = 0;
    /// The value of a GetObservable property read last, handed back (which fires PostGet) once the
    /// objects that it holds are saved, and the contexts in which it was read, which it lives in
    /// until then.
    std::optional<LanguageCallGuard> contexts;
    std::optional<PropertyLoan> loan;
  };

  /// One numbering that preparing a value makes.
  struct Need {
    enum class Kind : std::uint8_t {
      Object,       ///< An element, by its identity.
      Copy,         ///< An element, as the copy that the host would be handed.
      Class,        ///< The class of an array.
      Member,       ///< The encoded value of the member `name` of the class.
      Name,         ///< The name of that member.
      InvalidEnum,  ///< An element of the enumeration that is no member: a warning.
    };
    Kind kind;
    ZELInterface* element;  ///< Held by the value under way.
    ZELInterfacePtr metaClass;
    ZELNameID name;
  };

  /// Where a prepared value goes: a stored array with an entry in a property set or a custom-save
  /// value, a class's defaults, the encoded value of a member, or the caller that waits for it.
  struct ToPropertySet {
    RecordNumber set;
    RecordNumber name;
  };
  struct ToCustomSaveValue {
    RecordNumber object;
    RecordNumber value;
    RecordNumber name;
    ZELNameID className;
  };
  struct ToClassDefaults {
    RecordNumber cls;
  };
  struct ToMember {
    ZELInterface const* metaClass;
    ZELNameID name;
  };
  struct ToCaller {
    QvArrayHolder* result;
  };
  using Destination =
      std::variant<ToPropertySet, ToCustomSaveValue, ToClassDefaults, ToMember, ToCaller>;

  /// How the root of a value is prepared: as any value, or, for a member's value, by the numbers
  /// of its objects alone.
  enum class Root : std::uint8_t { Value, Numbers };

  /// An array that is being stored, and how far its needs are met.
  struct ValueUnderWay : boost::noncopyable {
    ValueUnderWay(QvArrayHolder value, Root root, bool asCopies, Destination destination)
        : value(std::move(value)), root(root), asCopies(asCopies), destination(destination) {}

    QvArrayHolder value;
    Root root;
    bool asCopies;  ///< Its value objects are numbered as the copies that the host would see.
    Destination destination;
    /// Where its needs, and their numbers, are in `needs_` and `numbers_`, and how many are met.
    std::size_t firstNeed = 0;
    std::size_t endNeed = 0;
    std::size_t metNeeds = 0;
    /// What the host describes each function handle in it by, in their order.
    std::vector<QvArrayHolder> descriptions;
    int customSaveDepth = 0;
    std::size_t frames = 0;  ///< The frames below it.
  };

  /// The number of each object met, by its identity: an open table of slots, which a save, meeting
  /// many objects and taking none back out, fills without an allocation for each.
  class ObjectNumbers {
   public:
    /// 0 for an object that has no number.
    RecordNumber find(ZELInterface const* object) const;
    void add(ZELInterface const* object, RecordNumber number);

   private:
    struct Slot {
      ZELInterface const* object = nullptr;
      RecordNumber number = 0;
    };
    std::size_t home(ZELInterface const* object) const;
    void grow();

    std::vector<Slot> slots_;  ///< A power of two many, at most half of them taken.
    std::size_t taken_ = 0;
  };

  struct KnownClass {
    ZELInterfacePtr metaObject;  ///< Keeps the key from being another class's.
    RecordNumber number;
    std::unordered_map<ZELNameID, QvArrayHolder> encodedMembers;
  };

  /// How much of the stack a driver of the walk started with, and ends with.
  struct Depth {
    std::size_t frames;
    std::size_t values;
  };

  // walking.cpp
  RecordNumber numberObject(ZELInterface* object);
  RecordNumber numberAsCopy(ZELInterface* object);
  RecordNumber addObject(ZELInterface* object);
  /// Where an object met now waits for its save: after the step under way, or outside any object.
  Numbered& numberedNow() { return frames_.empty() ? outermost_ : frames_.back().numbered; }
  Depth depthNow() const { return {frames_.size(), values_.size()}; }
  /// Whether the innermost work under way is a value being prepared, not an object's step.
  bool isValueInnermost() const {
    return !values_.empty() && values_.back().frames == frames_.size();
  }
  void saveNumbered();
  bool beginNext(Numbered& numbered);
  void popFrame();
  void complete(Depth bottom);
  bool advance(Frame& frame);
  bool findItem(Frame& frame);
  void runItem(Frame& frame);
  void settleDeleted();

  // objects.cpp
  void enterStage(Frame& frame, Stage stage);
  RecordNumber addPropertySet(Frame& frame);
  RecordNumber addDynamicPropsInfo(Frame& frame);
  void startObject(Frame& frame);
  void saveCustomValue(RecordNumber object, ZELNameID const& className, ZELTypedValue const& value);
  bool findProperty(Frame& frame);
  void saveProperty(Frame& frame, PropertyMember property);
  bool findDynamicProperty(Frame& frame);
  void saveDynamicProperty(Frame& frame, ZELInterface* metaObject);
  void followChild(Frame& frame);
  void saveChild(Frame& frame);
  RecordNumber getClassIndex(ZELClassI* cls);
  void saveDefaults(ZELClassI const& cls, RecordNumber number);

  // values.cpp
  /// The entry of a value that is saved in it; none for a value that is not saved or, for a stored
  /// array, not yet: that entry goes to `destination` once its array is prepared.
  /// `isStored`: `value` is what a property stores, which stays its own and unchanged meanwhile.
  std::optional<Entry> storeValue(RecordNumber name, ZELDataTypePtr const& type, ZELValue value,
                                  Destination const& destination, bool isStored = false);
  bool isEncodedAsItStands(qvArray const* array) const;
  /// Puts the preparing of `value` under way: its needs are met by the walk (advanceValue).
  void beginValue(QvArrayHolder value, Root root, bool asCopies, Destination const& destination);
  /// Puts `value` under way as the host's hook gives it.
  void beginHookedValue(QvArrayHolder value, Destination const& destination);
  /// Meets the next needs of the innermost value, or, once all are met, prepares it and hands it
  /// on.
  void advanceValue();
  /// The prepared array of a value whose needs are all met.
  QvArrayHolder prepare(ValueUnderWay& under);
  RecordNumber meet(Need const& need, bool asCopies);
  void deliver(Destination const& destination, QvArrayHolder prepared);
  /// The failure of the innermost value, which ends it; passes to the value that waits for it, or
  /// on to the walk's caller, where its destination cannot take it.
  void failValue(std::exception_ptr failure);

  // Both walks over a value go its slots in one order: the first lists its needs, the second makes
  // the prepared value from their numbers, taken in that order from `numbers`.
  void listNeeds(qvArray const* value, ValueUnderWay& under);
  void listArrayNeeds(qvArray const* array, bool asCopies);
  void listNumberNeeds(qvArray const* array, bool asCopies, ZELClassI* cls);
  void listEnumerationNeeds(ZELClassI& cls, qvArray const* array);
  /// Ends the innermost value, and lets go of its needs.
  void endValue();
  /// How far the second walk has taken the numbers and descriptions of the first.
  struct Taken {
    std::vector<RecordNumber>::const_iterator numbers;
    std::vector<QvArrayHolder>::const_iterator descriptions;
  };
  Rewritten prepareSavedValue(qvArray const* value, Taken& taken);
  QvArrayHolder encodeArray(qvArray const* array, Taken& taken);
  QvArrayHolder encodeByNumbers(qvArray const* array, Taken& taken);
  QvArrayHolder encodeEnumerationArray(ZELClassI& cls, qvArray const* array, Taken& taken);

  File& file_;
  SavedSet& tables_;
  std::unordered_map<ZELInterface const*, KnownClass> classes_;
  ObjectNumbers objectNumbers_;
  /// Every object that has a number; holding it keeps its address from being another's.
  std::deque<std::pair<ZELInterfacePtr, RecordNumber>> objects_;
  /// Whether the save of the object of each number has begun.
  std::vector<bool> started_;
  /// Whether the object of each number is chained as a child: it is so once.
  std::vector<bool> chained_;
  /// The objects numbered and not yet begun, each frame's after those of the frames below it.
  std::vector<Job> jobs_;
  /// What was numbered outside any object's save: in the values that the host hands over.
  Numbered outermost_;
  /// The objects under way, innermost last, each of which stays where it is.
  StableStack<Frame> frames_;
  /// The values under way, innermost last; each above the frames that were there when it began.
  StableStack<ValueUnderWay> values_;
  /// The needs of the values under way, each value's after those of the values below it, and the
  /// number that meeting each gave.
  std::vector<Need> needs_;
  std::vector<RecordNumber> numbers_;
  int customSaveDepth_ = 0;
  /// How many ends had begun when the objects were last settled, or the save began: while no other
  /// has begun since, none of them can have turned deleted.
  std::uint64_t settledEnds_;
};

/// An object whose end has begun is invalid, and is saved as a deleted one, whose load gives one.
/// Once true it stays so; false may change with any user code that the save runs.
bool isSavedAsDeleted(ZELInterface const& object);

}  // namespace zelo
