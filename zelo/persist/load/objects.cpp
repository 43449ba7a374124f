// The making of one object: its instance, its build (a custom load, or else its construction), and
// the stack of objects under way on which it is then restored (restoring.cpp).

#include <algorithm>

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

/// Objects that only stand for something inside the library would come back without it.
bool isLoadable(ZELClassI const& cls) {
  if (cls.getName() == metaDynamicPropertyClassID()) return true;
  return std::ranges::none_of(cls.ancestry().hierarchy(), [](Ancestor const& ancestor) {
    ZELPackage const* const package = ancestor.cls->getPackage();
    return ancestor.name == knownName<"FileWrapper__">() ||
           (package && package->getNameID() == knownName<"meta">());
  });
}

void warnNoConstructor(char const* className) {
  issueMessageWarning("VELKOR:load:classErrorNoCtor", Message::WARN_ZELO_LOAD_ERROR_NO_CTOR,
                      className);
}

}  // namespace

ZELInterfacePtr Loader::getObject(RecordNumber number) {
  ClassUse const use;
  return loadObject(number, warnOnLoad_);
}

ZELInterfacePtr Loader::loadObject(RecordNumber number, bool warn) {
  if (!classOfObject(number)) return {};
  Progress& progress = progress_[number];
  if (!progress.done && begin(number, warn)) complete(frames_.size() - 1);
  if (standsForDeleted(number)) {
    auto const deleted = deletedHandles_.find(number);
    return deleted == deletedHandles_.end() ? ZELInterfacePtr() : deleted->second.object;
  }
  return progress.done ? handOut(number) : ZELInterfacePtr();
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

// The first request for a complete object gets it; a value object is copied for each later one.
// The record of a value object that only one record refers to lets it go once the referrer is
// complete: kept for longer, it would hold on to what it holds, so that a chain of them would be
// alive once for each of its links. Until then the referrer may ask again, for its load hook.
ZELInterfacePtr Loader::handOut(RecordNumber number) {
  Progress& progress = progress_[number];
  if (!std::exchange(progress.fresh, false)) return requestAgain(progress);
  weight_ += progress.weight;
  if (mayHandOver(number)) frames_.back().handedOver.push_back(number);
  return progress.object;
}

// The host writes to an array's value objects in place, so no two arrays may hold the same one.
// Nor can a value hold itself: only a damaged set refers to a value object from inside it, and one
// handed out there would be copied path by path, for ever, by whatever copies it.
ZELInterfacePtr Loader::requestAgain(Progress const& progress) {
  if (progress.isHandedOver) {
    // Only a damaged set asks again for what a single reference took.
    warnFileInconsistent();
    return {};
  }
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

// A request from outside the walk, from the host or native code, may be followed by another one
// from there, of which the set knows nothing. So may a request for an enumeration's member.
bool Loader::mayHandOver(RecordNumber number) {
  ZELInterfacePtr const& object = progress_[number].object;
  if (frames_.empty() || !object || object->isHandle()) return false;
  ZELClass* const cls = object->getClass();
  if (!cls || cls->isEnumeration()) return false;
  if (referrals_.empty()) countReferrals();
  return referrals_[number] == 1;
}

// Counted once, for a set that has value objects to hand out. A walk that meets the bound of the
// nesting, deeper inside it than the load will be, may have missed a reference: then none is
// handed over.
void Loader::countReferrals() {
  constexpr std::uint32_t kMany = 2;
  referrals_.assign(progress_.size(), 0);
  std::vector<RecordNumber> found;
  bool isWhole = true;
  auto const count = [&](std::uint32_t times) {
    for (RecordNumber const number : found) {
      if (number < referrals_.size()) {
        referrals_[number] = std::min(referrals_[number] + times, kMany);
      }
    }
    found.clear();
  };
  for (auto const* table : {&tables_.propertySets, &tables_.customSaveValues}) {
    for (PVPair const& entries : *table) {
      for (Entry const& entry : entries) isWhole &= collectObjects(entry, found);
      count(1);
    }
  }
  for (ClassInfo const& saved : tables_.classes) {
    isWhole &= collectObjects(saved.defaults.get(), found);
    count(kMany);
  }
  if (!isWhole) referrals_.assign(progress_.size(), kMany);
}

/// Makes the instance of a record that has none, and puts it on the stack, to be built and
/// restored.
bool Loader::begin(RecordNumber number, bool warn) {
  LoadedClass* const saved = classOfObject(number);
  if (!saved || progress_[number].done) return false;
  ZELInterfacePtr instance = createInstance(number, *saved, warn);
  Progress& progress = progress_[number];
  // Loading the class may have run code that asked for this very object.
  if (progress.done || !instance) return false;
  frames_.emplace_back(number, weight_);
  weight_ = 1;
  progress.object = std::move(instance);
  progress.done = true;
  return true;
}

/// Runs the frames from `bottom` up until the object of `bottom` is complete.
void Loader::complete(std::size_t bottom) {
  // An error that passes must not leave half an object for later requests.
  ScopeExit abandon([&] {
    while (frames_.size() > bottom) endFrame(true);
  });
  while (frames_.size() > bottom) {
    if (!advance(frames_.back())) endFrame(false);
  }
  abandon.dismiss();
}

/// Runs the next step of the object of `frame`, or first puts an object that it will ask for on the
/// stack above it. False once the object is complete.
bool Loader::advance(Frame& frame) {
  if (!frame.knowsWanted) {
    // The last item may have run user code that deleted the object: then it asks for nothing more.
    if (!keepsObject(frame.number) || !findNextItem(frame)) return false;
    frame.firstWanted = frame.nextWanted = wanted_.size();
    addWantedBy(frame, wanted_);
    frame.knowsWanted = true;
  }
  // Silently: the step asks again, as loudly as it would have. The frames put on the stack above
  // take their own lists off it before this one goes on.
  while (frame.nextWanted < wanted_.size()) {
    if (begin(wanted_[frame.nextWanted++], false)) return true;
  }
  bool const askedForAny = frame.firstWanted < wanted_.size();
  wanted_.resize(frame.firstWanted);
  frame.knowsWanted = false;
  // What the step asked for has run user code of its own.
  if (askedForAny && !keepsObject(frame.number)) return false;
  runStep(frame);
  return true;
}

void Loader::endFrame(bool isAbandoned) {
  Frame const& frame = frames_.back();
  if (frame.knowsWanted) wanted_.resize(frame.firstWanted);
  for (RecordNumber const number : frame.handedOver) {
    progress_[number].object.release();
    progress_[number].isHandedOver = true;
  }
  Progress& progress = progress_[frame.number];
  if (isAbandoned) {
    progress.object.release();
  } else {
    if (keepsObject(frame.number) && !progress.object->isHandle()) progress.weight = weight_;
    progress.fresh = true;
  }
  weight_ = frame.outerWeight;
  frames_.pop_back();
}

void Loader::buildObject(RecordNumber number) {
  isCustomSaved(tables_.objects[number]) ? loadCustomValue(number) : construct(number);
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
  if (!value.getType() || !keepsObject(number)) return object.release();

  object->initProperties();
  if (keepsObject(number)) classObjectOf(*object)->customLoad(object, value, value.getType());
  if (keepsObject(number)) object->getClass()->markInstanceConstructed(object);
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

    if (keepsObject(number)) object->initProperties();
    if (!keepsObject(number)) return;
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

}  // namespace zelo
