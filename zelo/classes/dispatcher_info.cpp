/*
 * Keeps one class known to the dispatcher's object systems, with a Registration for each system
 * that it was fully declared to. For a finalised class, getDispatcherID leads to registerWith,
 * which asks the superclasses for their IDs and so may register them in turn. withdraw turns the
 * announcing flag off and empties the list; announceAgain takes its result, restores the flag and
 * replays the precedence. Systems that end remove themselves through notifierDeleted, so the
 * pointers in the list can be used without further checks.
 */
#include <algorithm>
#include <exception>
#include <utility>

#include <zelo/classes/class_object.hpp>
#include <zelo/classes/dispatcher_info.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/markers.hpp>

namespace zelo {

DispatcherClassInfo::DispatcherClassInfo(ZELClassI& owner)
    : owner_(owner),
      registerWithDispatcher_(!isMarked<NoDispatcherClassInfo>(owner.getClassInfo())) {}

void DispatcherClassInfo::registerWith(Mobject_system* objectSystem) {
  if (!registerWithDispatcher_ || !objectSystem || findRegistration(objectSystem)) return;
  char const* const name = owner_.getName().c_str();

  // An object system is recorded exactly when it has promised to tell of its end.
  objectSystems_.reserve(objectSystems_.size() + 1);
  objectSystem->registerOpaqueClass(name, owner_.getName() != knownName<"handle">());
  qvClassID const classID = objectSystem->findClassID(name);
  // The room reserved above keeps push_back from allocating here. A failure between the two steps
  // would leave a listener that leaveObjectSystems does not know of and could not remove.
  objectSystem->addDeletionListener(this);
  objectSystems_.push_back({objectSystem, objectSystem, classID});

  // Comes after the recording, so that a request for this class's ID made meanwhile finds the
  // entry and does not register again.
  declareSuperclasses(*objectSystem);
  for (ZELNameID const& inferior : owner_.getInferiorClasses()) {
    objectSystem->setSuperior(classID, objectSystem->registerClassName(inferior.c_str()));
  }
}

void DispatcherClassInfo::declareSuperclasses(Mobject_system& objectSystem) {
  LanguageCallGuard const temporaries;
  try {
    for (ZELClassI* const superclass : owner_.ancestry().directSuperclasses()) {
      if (isMarked<NoDispatcherClassInfo>(superclass->getClassInfo())) continue;
      superclass->getDispatcherID();  // It may never have met this object system.
      objectSystem.addSuperclassByName(owner_.getName().c_str(), superclass->getName().c_str());
    }
  } catch (Quorvane::System::IUserException const&) {
    // The class is of use even if the dispatcher refuses one of its superclasses.
  }
}

qvClassID DispatcherClassInfo::getDispatcherID() {
  Mobject_system* const objectSystem = droGetObjectSystem();
  if (!objectSystem) return kQvOpaque;
  if (Registration const* const known = findRegistration(objectSystem)) return known->classID;

  char const* const name = owner_.getName().c_str();
  if (owner_.isFinalized()) {
    registerWith(objectSystem);
  } else if (registerWithDispatcher_) {
    // Before finalisation only the name is registered and no Registration is kept. A later call
    // thus comes past the search again and makes the full declaration once the class is finalised.
    objectSystem->registerOpaqueClass(name, !isMarked<NoConstructClassInfo>(owner_.getClassInfo()));
  }
  return objectSystem->findClassID(name);
}

DispatcherClassInfo::Withdrawal DispatcherClassInfo::withdraw() noexcept {
  Withdrawal withdrawal;
  withdrawal.announced = std::exchange(registerWithDispatcher_, false);
  Mobject_system* const current = droGetObjectSystem();
  if (Registration const* const registration = findRegistration(current)) {
    try {
      withdrawal.precedence = declaredPrecedence(*current, registration->classID);
      // Set only after the precedence was read, so that after a failure announceAgain finds no
      // matching system and replays nothing.
      withdrawal.objectSystem = current;
    } catch (std::exception const&) {
      // The class is announced again with what its attributes declare.
    }
  }
  leaveObjectSystems();
  return withdrawal;
}

void DispatcherClassInfo::leaveObjectSystems() noexcept {
  // The list is emptied before the loop, so a notifierDeleted call meanwhile cannot change the
  // entries being walked, and a second call finds nothing to do.
  for (Registration const& registration : std::exchange(objectSystems_, {})) {
    try {
      registration.objectSystem->clearOpaqueClass(owner_.getName().c_str());
    } catch (std::exception const&) {
      // The dispatcher keeps a stale record, but must not keep this listener.
    }
    registration.objectSystem->removeDeletionListener(this);
  }
}

void DispatcherClassInfo::announceAgain(Withdrawal const& withdrawal) {
  // Must come first, as registerWith does nothing while the flag is off.
  registerWithDispatcher_ = withdrawal.announced;
  if (!registerWithDispatcher_ || !owner_.isFinalized()) return;
  Mobject_system* const current = droGetObjectSystem();
  registerWith(current);
  Registration const* const registration = findRegistration(current);
  // The other classes' IDs were read from the withdrawn system and are replayed only there. The
  // class's own ID comes from the new registration.
  if (!registration || current != withdrawal.objectSystem) return;
  for (DeclaredPrecedence const& declared : withdrawal.precedence) {
    if (declared.superior) {
      current->setSuperior(registration->classID, declared.otherClassID);
    } else {
      current->setInferior(registration->classID, declared.otherClassID);
    }
  }
}

void DispatcherClassInfo::notifierDeleted(Quorvane::DeletionNotifier* notifier) {
  std::erase_if(objectSystems_, [&](Registration const& registration) {
    return registration.notifier == notifier;
  });
}

// The result points into the vector and holds only until that changes. A null system is never
// recorded, so asking for one gives null.
DispatcherClassInfo::Registration const* DispatcherClassInfo::findRegistration(
    Mobject_system const* objectSystem) const {
  auto const found = std::ranges::find(objectSystems_, objectSystem, &Registration::objectSystem);
  return found != objectSystems_.end() ? &*found : nullptr;
}

}  // namespace zelo
