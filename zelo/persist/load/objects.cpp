// The making of one object, always in this order: the instance; its custom load, or else its
// construction; its children; its properties and its load hook; its dynamic properties; and the
// word to its class info.

#include <algorithm>
#include <unordered_set>

#include <zelo/classdef/queries.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/package.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/persist/load/loader.hpp>

namespace zelo {
namespace {

/// How many times its number of records a value object of a set may weigh. Each reference to one is
/// a copy, so a few records that each refer twice to the next would otherwise fill any memory.
constexpr std::size_t kMaxWeightPerRecord = 64;

/// Whether `object` is still there. One that user code has deleted is dropped.
bool survives(ZELInterfacePtr& object) {
  if (object && object->isBeingDestroyed()) object.release();
  return !object.isNULL();
}

/// Objects that only stand for something inside the library would come back without it.
bool isLoadable(ZELClassI const& cls) {
  if (cls.getName() == metaDynamicPropertyClassID()) return true;
  return std::ranges::none_of(cls.ancestry().hierarchy(), [](Ancestor const& ancestor) {
    ZELPackage const* const package = ancestor.cls->getPackage();
    return ancestor.name == knownName<"FileWrapper__">() ||
           (package && package->getNameID() == knownName<"meta">());
  });
}

bool isCustomSaved(ObjectInfo const& record) {
  return record.customSaveValueIndex != 0 && record.propertySetIndex == 0;
}

/// Whoever asks for a handle can wait for its properties. It cannot for a value, which it copies,
/// nor for a dynamic property, which it attaches by its name.
bool canBeRestoredLater(ZELInterface const& object) {
  return object.isHandle() && object.getClass()->getName() != metaDynamicPropertyClassID();
}

void warnNoConstructor(char const* className) {
  issueMessageWarning("VELKOR:load:classErrorNoCtor", Message::WARN_ZELO_LOAD_ERROR_NO_CTOR,
                      className);
}

}  // namespace

ZELInterfacePtr Loader::loadObject(RecordNumber number, bool warn) {
  LoadedClass* const saved = classOfObject(number);
  if (!saved) return {};
  Progress& progress = progress_[number];
  if (progress.done) return requestAgain(progress);

  ZELInterfacePtr instance = createInstance(number, *saved, warn);
  // Loading the class may have run code that asked for this very object.
  if (progress.done) return requestAgain(progress);
  if (!instance) return {};
  progress.object = std::move(instance);
  progress.done = true;

  {
    ScopedValue const inner(weight_, 1);
    buildObject(number);
    if (survives(progress.object) && !progress.object->isHandle()) progress.weight = weight_;
  }
  weight_ += progress.weight;
  if (file_.nesting().isOutermost()) restorePutOff();
  return progress.object;
}

ZELInterfacePtr Loader::createInstance(RecordNumber number, LoadedClass& saved, bool warn) {
  ZELClassI* cls = nullptr;
  bool isMember = true;
  ZELInterfacePtr instance;
  std::optional<Failure> const failure = attempt([&] {
    Nesting::Level const room(file_.nesting(), Nesting::kObject);
    cls = getClass(saved);
    if (!cls || !isLoadable(*cls) || !(isMember = mayStandFor(*cls, number))) return;
    // With its data at once: a reference back to the object may be read before it is constructed.
    ZELInterfacePtr bare = cls->createInstance();
    if (bare) cls->addInstance(bare);
    instance = std::move(bare);
  });
  if (instance || !warn) return instance;

  if (failure) {
    warnClassError(saved.name, *failure);
  } else if (!isMember) {
    warnNotAMember(saved.name);
  } else if (cls) {
    warnNoConstructor(saved.name);
  } else {
    issueMessageWarning("VELKOR:load:classNotFound", Message::WARN_ZELO_LOAD_CLASS_NOT_FOUND,
                        saved.name);
  }
  return {};
}

// An object saved while its class was no enumeration would come back as a member that is none.
bool Loader::mayStandFor(ZELClassI& cls, RecordNumber number) {
  return !cls.isEnumeration() || enumerationMembers_.contains(number);
}

// The host writes to an array's value objects in place, so no two arrays may hold the same one.
// Nor can a value hold itself: only a damaged set refers to a value object from inside it, and one
// handed out there would be copied path by path, for ever, by whatever copies it.
ZELInterfacePtr Loader::requestAgain(Progress const& progress) {
  if (progress.weight == 0) {
    if (!progress.object || progress.object->isHandle()) return progress.object;
    warnFileInconsistent();
    return {};
  }
  if (weight_ + progress.weight > kMaxWeightPerRecord * progress_.size() &&
      !file_.nesting().isOutermost()) {
    warnFileInconsistent();
    return {};
  }
  weight_ += progress.weight;
  return progress.object->createCopy();
}

void Loader::buildObject(RecordNumber number) {
  ZELInterfacePtr& object = progress_[number].object;
  bool const isTooDeep = file_.nesting().shouldPutOff();
  Nesting::Level const level(file_.nesting(), Nesting::kObject);
  // An error that passes must not leave half an object for later requests.
  ScopeExit abandon([&] { object.release(); });

  isCustomSaved(tables_.objects[number]) ? loadCustomValue(number) : construct(number);
  if (survives(object)) {
    isTooDeep&& canBeRestoredLater(*object) ? putOff_.push_back(number) : restoreObject(number);
  }
  abandon.dismiss();
}

void Loader::loadCustomValue(RecordNumber number) {
  ZELInterfacePtr& object = progress_[number].object;
  PVPair const* const entries =
      recordAt(tables_.customSaveValues, tables_.objects[number].customSaveValueIndex);

  ZELTypedValue value;
  std::optional<Failure> const failure = attempt([&] {
    if (!entries || entries->empty()) return;
    convertSavedValue(value, entries->front(), getDataType(entries->front().name));
  });
  if (failure && failure->id == Nesting::kTooDeepID) {
    warnClassError(classOfObject(number)->name, *failure);
  }
  if (!value.getType() || !survives(object)) return object.release();

  object->initProperties();
  if (survives(object)) classObjectOf(*object)->customLoad(object, value, value.getType());
  if (survives(object)) object->getClass()->markInstanceConstructed(object);
}

// A record with both a property set and a custom-save value has the constructor's arguments there.
void Loader::construct(RecordNumber number) {
  ZELInterfacePtr& object = progress_[number].object;
  char const* const className = classOfObject(number)->name;
  PVPair const* const entries =
      recordAt(tables_.customSaveValues, tables_.objects[number].customSaveValueIndex);

  bool fits = true;
  std::optional<Failure> const failure = attempt([&] {
    std::vector<QvArrayHolder> arguments;
    for (Entry const& entry : entries ? *entries : PVPair()) {
      ZELTypedValue value;
      if (!convertSavedValue(value, entry, getDataType(entry.name))) {
        raise(InvalidTypeMsgException(file_.getName(entry.name)));
      }
      arguments.push_back(toHostArray(value.getType(), value));
    }

    if (survives(object)) object->initProperties();
    if (!survives(object)) return;
    ZELClass* const cls = object->getClass();
    if (!cls->isConstructedOnLoad()) return cls->markInstanceConstructed(object);

    std::vector<qvArray const*> prhs;
    for (QvArrayHolder const& argument : arguments) prhs.push_back(argument.get());
    object = runConstructorOnObject(ZELNameID(cls->getName()), object,
                                    static_cast<int>(prhs.size()), prhs.data());
    fits = !object.isNULL();
  });

  if (failure) {
    object.release();
    warnClassError(className, *failure);
  } else if (!fits) {
    warnNoConstructor(className);
  }
}

void Loader::restoreObject(RecordNumber number) {
  ZELInterfacePtr& object = progress_[number].object;
  ObjectInfo const& record = tables_.objects[number];

  restoreChildren(number);
  if (!isCustomSaved(record) && survives(object)) {
    PVPair const* const entries = recordAt(tables_.propertySets, record.propertySetIndex);
    // The load hook gets the object or, if that could not take every value, a struct of them.
    QvArrayHolder value =
        restoreProperties(object, entries ? *entries : PVPair(), savedDefaultsOf(number, *object));
    if (!survives(object)) return;
    if (!value) value = owned(omCreateZELOScalar(object));
    classObjectOf(*object)->customLoad(object, value.get(), ZELDataTypePtr(knownName<"any">()));
    value.reset();

    auto const* const dynamic = recordAt(tables_.dynamicPropsLists, record.dynamicPropsIndex);
    if (dynamic && survives(object)) restoreDynamicProperties(object, *dynamic);
  }
  if (survives(object)) object->getClass()->getClassInfo()->instanceLoaded(object, nullptr);
}

void Loader::restoreChildren(RecordNumber number) {
  ZELInterfacePtr& parent = progress_[number].object;
  std::unordered_set<RecordNumber> seen;
  for (RecordNumber next = tables_.objects[number].firstChildIndex;
       recordAt(progress_, next) && seen.insert(next).second;
       next = tables_.objects[next].nextSiblingIndex) {
    ZELInterfacePtr child = loadObject(next, true);
    if (!survives(parent)) return;
    // An object refuses itself and its ancestors as children.
    if (survives(child))
      attempt([&] { parent->addChild(classObjectOf(*parent)->client(), child); });
  }
}

void Loader::restorePutOff() {
  Nesting::Level const level(file_.nesting(), Nesting::kObject);
  while (!putOff_.empty()) {
    RecordNumber const number = putOff_.front();
    putOff_.pop_front();
    ScopedValue const inner(weight_, 0);
    if (survives(progress_[number].object)) restoreObject(number);
  }
}

}  // namespace zelo
