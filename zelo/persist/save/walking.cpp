// The order of a save: each object is numbered when it is first met, and saved on a stack of
// frames in the order in which the recursion would save it (saver.hpp).

#include <bit>

#include <zelo/core/scope.hpp>
#include <zelo/persist/save/saver.hpp>

namespace zelo {

RecordNumber Saver::getObjectIndex(ZELInterface* object) {
  RecordNumber const number = numberObject(object);
  if (frames_.empty() && values_.empty()) saveNumbered();
  return number;
}

// Also from user code of the save, which waits for it: the walk then runs on from there until this
// value is prepared.
QvArrayHolder Saver::encodeObjectArray(qvArray const* array) {
  Depth const bottom = depthNow();
  QvArrayHolder encoded;
  beginValue(QvArrayHolder::sharedCopyOf(array), Root::Value, false, ToCaller{&encoded});
  complete(bottom);
  if (frames_.empty() && values_.empty()) saveNumbered();
  return encoded;
}

// A handle met again keeps its number, whatever has become of it since: one handle is one thing in
// the set, and what that thing is, the end of the save settles. One whose save has not begun is
// saved after the step that meets it now, where the recursion would have met it first.
RecordNumber Saver::numberObject(ZELInterface* object) {
  ensureBlankRecord(tables_.objects);
  if (!object) return 0;
  if (RecordNumber const known = objectNumbers_.find(object)) {
    if (!started_[known]) jobs_.push_back(Job{objects_[known - 1].first, known, customSaveDepth_});
    return known;
  }
  if (isSavedAsDeleted(*object)) return 0;
  RecordNumber const number = addObject(object);
  objectNumbers_.add(object, number);
  return number;
}

// A value object that the host would be handed a copy of is a new one each time, as that copy
// would be; it has no identity, and its address, which no other road can meet as the same object,
// stays out of the map. What a copy shares with its source goes the usual way.
RecordNumber Saver::numberAsCopy(ZELInterface* object) {
  if (!object || object->isHandle() || isSavedAsDeleted(*object)) return numberObject(object);
  ensureBlankRecord(tables_.objects);
  return addObject(object);
}

RecordNumber Saver::addObject(ZELInterface* object) {
  file_.savedCell().reset();
  auto const& [held, number] = objects_.emplace_back(object, appendRecord(tables_.objects));
  // Numbers are given in order, so this grows them by one, or by two past the blank record.
  while (started_.size() <= number) started_.push_back(false);
  while (chained_.size() <= number) chained_.push_back(false);
  jobs_.push_back(Job{held, number, customSaveDepth_});
  return number;
}

// The top bits of the address, spread by a multiplication, pick the slot where the search for an
// object begins.
std::size_t Saver::ObjectNumbers::home(ZELInterface const* object) const {
  std::uint64_t const spread = reinterpret_cast<std::uintptr_t>(object) * 0x9E3779B97F4A7C15ULL;
  return static_cast<std::size_t>(spread >> (64 - std::countr_zero(slots_.size())));
}

RecordNumber Saver::ObjectNumbers::find(ZELInterface const* object) const {
  if (slots_.empty()) return 0;
  for (std::size_t i = home(object);; i = (i + 1) & (slots_.size() - 1)) {
    Slot const& slot = slots_[i];
    if (slot.object == object) return slot.number;
    if (!slot.object) return 0;
  }
}

void Saver::ObjectNumbers::add(ZELInterface const* object, RecordNumber number) {
  if (2 * (taken_ + 1) > slots_.size()) grow();
  std::size_t i = home(object);
  while (slots_[i].object) i = (i + 1) & (slots_.size() - 1);
  slots_[i] = Slot{object, number};
  ++taken_;
}

void Saver::ObjectNumbers::grow() {
  std::vector<Slot> old(std::max<std::size_t>(64, 2 * slots_.size()));
  old.swap(slots_);
  taken_ = 0;
  for (Slot const& slot : old) {
    if (slot.object) add(slot.object, slot.number);
  }
}

void Saver::saveNumbered() {
  while (beginNext(outermost_)) complete({frames_.size() - 1, values_.size()});
}

/// Puts the next of those objects whose save has not begun on the stack; false once there is none.
/// Those of the innermost work are at the end of the jobs, since each object numbered joins the
/// innermost.
bool Saver::beginNext(Numbered& numbered) {
  if (numbered.first == jobs_.size()) return false;
  while (numbered.next < jobs_.size()) {
    Job& job = jobs_[numbered.next++];
    if (started_[job.number]) continue;
    started_[job.number] = true;
    frames_.emplace_back(std::move(job), jobs_.size());
    return true;
  }
  jobs_.resize(numbered.first);
  numbered.next = numbered.first;
  return false;
}

void Saver::popFrame() {
  jobs_.resize(std::min(jobs_.size(), frames_.back().numbered.first));
  frames_.pop_back();
}

/// Runs the walk above `bottom` until it is done: each object numbered meanwhile is saved, and each
/// value put under way is prepared.
void Saver::complete(Depth bottom) {
  ScopeExit abandon([&] {
    while (values_.size() > bottom.values) endValue();
    while (frames_.size() > bottom.frames) popFrame();
  });
  while (frames_.size() > bottom.frames || values_.size() > bottom.values) {
    if (beginNext(numberedNow())) continue;
    if (isValueInnermost()) {
      advanceValue();
      continue;
    }
    Frame& frame = frames_.back();
    if (!advance(frame)) popFrame();
  }
  abandon.dismiss();
}

/// Runs the next steps of the object of `frame`, up to one that puts work under way; false once it
/// is saved. Until then the frame is the innermost work, as it would be between two calls.
bool Saver::advance(Frame& frame) {
  std::size_t const jobs = jobs_.size();
  std::size_t const values = values_.size();
  do {
    // PostGet of the property read last: what its value holds is saved by now.
    frame.loan.reset();
    frame.contexts.reset();
    while (!findItem(frame)) {
      if (frame.stage == Stage::Done) return false;
      enterStage(frame, static_cast<Stage>(static_cast<int>(frame.stage) + 1));
    }
    ScopedValue const depth(customSaveDepth_, frame.job.customSaveDepth);
    Nesting::Level const level(file_.nesting(), Nesting::kObject);
    runItem(frame);
    ++frame.item;
  } while (jobs_.size() == jobs && values_.size() == values);
  return true;
}

/// Whether the stage of `frame` has a step left, which is found as things are now: user code of the
/// steps before may have changed what the object has.
bool Saver::findItem(Frame& frame) {
  switch (frame.stage) {
    case Stage::Start:
    case Stage::Class:
      return frame.item == 0;
    case Stage::Properties:
      return findProperty(frame);
    case Stage::DynamicProperties:
      return findDynamicProperty(frame);
    case Stage::Children:
      followChild(frame);
      return frame.child != nullptr;
    case Stage::Done:
      break;
  }
  return false;
}

void Saver::runItem(Frame& frame) {
  switch (frame.stage) {
    case Stage::Start:
      return startObject(frame);
    case Stage::Properties:
      return saveProperty(frame, *frame.property);
    case Stage::Class:
      tables_.objects[frame.job.number].classIndex =
          getClassIndex(toClassObject(zeliToClass(frame.metaClass)));
      return;
    case Stage::DynamicProperties:
      return saveDynamicProperty(frame, frame.dynamicProperty);
    case Stage::Children:
      return saveChild(frame);
    case Stage::Done:
      return;
  }
}

// Any get method, listener or custom save of the set may end an object that was saved before it
// ran, so which objects are saved as deleted is asked once they all have run. Their numbers may be
// in arrays that the host holds already: a record without a class is how the set says "deleted".
// Most saves end no object, and then nothing is walked again.
void Saver::finish() {
  std::uint64_t const ends = ZELInterfaceI::endsBegun();
  if (ends == settledEnds_) return;
  settledEnds_ = ends;
  settleDeleted();
}

void Saver::settleDeleted() {
  for (auto const& [object, number] : objects_) {
    if (!isSavedAsDeleted(*object)) continue;
    ObjectInfo& record = tables_.objects[number];
    // Its parent's children are chained through it.
    record = ObjectInfo{.nextSiblingIndex = record.nextSiblingIndex};
  }
}

}  // namespace zelo
