/*
 * Keeps the registrations of one ZELListener in step with a list of containers, a list of sources
 * and an event name. A change of name or list first removes the old registrations, then stores the
 * new value, and last has addRegistrations check the sources and register each pair again. Values
 * from the language are flattened into object pointers by collectHandleObjects, and the mirror
 * built with each list holds the references that keep those objects alive.
 */
#include <algorithm>
#include <unordered_set>
#include <utility>

#include <zelo/bridge/listeners/multi_listener.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/event_info.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

/// (parameter)
using BadHandleCellMsgException =
    CatalogError<"VELKOR:class:NotHandleCell", Message::ERR_ZELO_REQUIRE_CELL_HANDLES>;
/// (event, class)
using ListenAccessMsgException =
    CatalogError<"VELKOR:class:ListenRestricted", Message::ERR_ZELO_LISTEN_RESTRICTED>;

[[noreturn]] void raiseNotHandleCell(char const* parameter) {
  raise(BadHandleCellMsgException(parameter));
}

[[noreturn]] void raiseListenRestricted(ZELNameID const& className, ZELNameID const& event) {
  raise(ListenAccessMsgException(event, className));
}

bool isHandleObject(ZELInterface const* object) { return object && object->isHandle(); }

// An empty list passes. A null pointer is refused like an object that is no handle. The argument
// is returned so that the check can stand inside the call that uses the list.
std::vector<ZELInterface*> const& requireHandles(std::vector<ZELInterface*> const& objects) {
  if (!std::all_of(objects.begin(), objects.end(), isHandleObject)) raiseInvalidHandle();
  return objects;
}

/// The objects in `value`, in the order in which they stand, through cells of any depth.
std::vector<ZELInterface*> collectHandleObjects(qvArray const* value, char const* parameter) {
  std::vector<ZELInterface*> objects;
  // A stack of its own in place of recursion, so deeply nested cells do not use up the call stack.
  std::vector<qvArray const*> unread{value};
  while (!unread.empty()) {
    qvArray const* const array = unread.back();
    unread.pop_back();
    // Null and empty arrays are skipped at every depth, so an empty `value` gives an empty list
    // and no error.
    if (!array || qvIsEmpty(array)) continue;

    if (qvIsCell(array)) {
      // Pushed from last to first because the stack is read from its back. For {a, {b, c}} the
      // inner cell goes in before a, so a is read first, then b and c.
      for (std::size_t i = qvGetNumberOfElements(array); i-- > 0;) {
        unread.push_back(qvGetCell_730(array, i));
      }
      continue;
    }
    auto const elements = objectElements(array);
    // An array that has elements but yields no objects is refused here, not skipped like an empty
    // one.
    if (elements.empty()) raiseNotHandleCell(parameter);
    for (ZELInterface* const object : elements) {
      if (!isHandleObject(object)) raiseNotHandleCell(parameter);
      objects.push_back(object);
    }
  }
  return objects;
}

/// Each object once, because a listener that is registered twice for one event counts as
/// re-entered; and none that is destroyed, because it sends nothing.
std::vector<ZELInterfacePtr> objectsToRegister(std::vector<ZELInterface*> const& listed) {
  std::vector<ZELInterfacePtr> objects;
  std::unordered_set<ZELInterface const*> seen;
  for (ZELInterface* const object : listed) {
    // insert(...).second is true only the first time, so a, b, a gives a, b.
    if (!object->isDestroyed() && seen.insert(object).second) objects.emplace_back(object);
  }
  return objects;
}

}  // namespace

void raiseInvalidEvent(char const* event, char const* className) {
  raise(InvalidEventMsgException(event, className));
}

// `handles` is moved from at once, so the mirror takes its size from `objects`. That works because
// the class declares `objects` before `mirror`.
ZELMultiListener::ObjectList::ObjectList(std::vector<ZELInterface*> handles)
    : objects(std::move(handles)),
      mirror(QvArrayHolder::persistent(qvCreateCellMatrix_730(objects.size(), 1))) {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    qvSetCell_730(mirror.get(), i, omCreateZELOScalar({objects[i], ZELReferenceType::Internal}));
  }
}

ZELMultiListener::ZELMultiListener() : listener_(ZELListener::createListener(this)) {}

void ZELMultiListener::setEventName(char const* name) {
  // Must come before the name changes, because removeSource is given eventName_ and the
  // registrations were made under the old name.
  removeRegistrations();
  eventName_ = name;
  addRegistrations();
}

void ZELMultiListener::setSources(std::vector<ZELInterface*> const& sources) {
  removeRegistrations();
  replaceList(sources_, ObjectList(requireHandles(sources)));
}

void ZELMultiListener::setContainers(std::vector<ZELInterface*> const& containers) {
  removeRegistrations();
  replaceList(containers_, ObjectList(requireHandles(containers)));
}

void ZELMultiListener::setSourcesFromArray(qvArray const* value) {
  if (!separateContainers_) return setSourcesAndContainersFromArray(value);
  removeRegistrations();
  replaceList(sources_, ObjectList(collectHandleObjects(value, "source")));
}

void ZELMultiListener::setContainersFromArray(qvArray const* value) {
  removeRegistrations();
  replaceList(containers_, ObjectList(collectHandleObjects(value, "container")));
}

void ZELMultiListener::setSourcesAndContainersFromArray(qvArray const* value) {
  removeRegistrations();
  // Two mirrors, not one shared: the search for cycles counts a reference in each.
  ObjectList sources(collectHandleObjects(value, "source"));
  // Copies the objects before the next line moves `sources` away. `former` keeps the old
  // containers alive until replaceList has registered the new pairs.
  ObjectList const former = std::exchange(containers_, ObjectList(sources.objects));
  replaceList(sources_, std::move(sources));
}

void ZELMultiListener::replaceList(ObjectList& list, ObjectList replacement) {
  // The former objects go last: their delete methods may delete this listener.
  ObjectList const former = std::exchange(list, std::move(replacement));
  // Must stay the last use of a member, since the release of `former` on return may end this
  // object.
  addRegistrations();
}

void ZELMultiListener::setEnabled(bool enabled) {
  // The flag is stored first because addRegistrations reads it. Setting the same value again stops
  // here, so no pair is registered twice.
  if (std::exchange(enabled_, enabled) == enabled) return;
  // A name kept after its access was refused must not be heard by enabling the listener again.
  enabled ? addRegistrations() : removeRegistrations();
}

void ZELMultiListener::destroyListener() {
  removeRegistrations();
  // This object may be gone when the call returns, so nothing may follow it.
  listener_->destroy();
}

void ZELMultiListener::releaseMirrors() {
  // Both mirrors move into locals, so their objects are released only at the end of the function,
  // when neither member is still being changed.
  QvArrayHolder const containers = std::move(containers_.mirror);
  QvArrayHolder const sources = std::move(sources_.mirror);
}

void ZELMultiListener::forgetObject(ZELInterface const* object) noexcept {
  std::erase(containers_.objects, object);
  std::erase(sources_.objects, object);
}

void ZELMultiListener::checkSources() const {
  for (ZELInterface const* const source : sources_.objects) {
    ZELClass* const cls = source->getClass();
    if (!cls) continue;

    if (ZELInterfacePtr const event = cls->getEvent(eventName_)) {
      // Access is judged against the class that defines the event, which may be a superclass of
      // the source's class.
      ZELNameID const& definingClass = zeliClassOfMember(event)->getName();
      if (!doesClientHaveAccess(&client_, definingClass, zeliToEvent(event)->getListenAccess())) {
        raiseListenRestricted(definingClass, eventName_);
      }
    } else if (!ZELInterface::isValidObjectEvent(eventName_, cls->getConnectivity()) &&
               !ZELInterface::isValidPropertyEvent(eventName_)) {
      raiseInvalidEvent(eventName_.c_str(), cls->getName().c_str());
    }
  }
}

void ZELMultiListener::addRegistrations() {
  // Comes before the test of enabled_, so a disabled listener refuses a bad name too, and before
  // the first addSource, so a refused source leaves no part of the pairs registered.
  checkSources();
  if (!enabled_) return;

  auto const sources = objectsToRegister(sources_.objects);
  for (ZELInterfacePtr const& container : objectsToRegister(containers_.objects)) {
    for (ZELInterfacePtr const& source : sources) {
      listener_->addSource(container, source, eventName_);
      // Counted one by one, so that if a later addSource raises, removeRegistrations still knows
      // how many were made. Two containers and three sources give 6.
      ++registrationCount_;
    }
  }
}

// Leaves the count at zero, so a second call in a row does nothing.
void ZELMultiListener::removeRegistrations() {
  // Naming no objects removes the oldest registration, and touches none that may be gone.
  for (; registrationCount_ > 0; --registrationCount_) listener_->removeSource({}, {}, eventName_);
}

}  // namespace zelo
