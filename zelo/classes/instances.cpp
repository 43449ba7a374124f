// A class's part in the life of its instances: their data, their constructors and delete methods,
// their count, and the events that tell of them.

#include <algorithm>
#include <exception>
#include <span>
#include <utility>
#include <vector>

#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/destructor_body.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/data_type.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/plain_event_data.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {
namespace {

/// The method about to be invoked runs one dispatcher level below its caller.
constexpr int kCalleeDepth = 1;

/// The first constructor without inputs, else the last with varargin, else the first of all.
ZELMethodInfo* chooseDefaultConstructor(ZELMethodListI const& constructors) {
  ZELMethodInfo* chosen = constructors.firstInfo();
  for (MethodMember const& constructor : constructors) {
    if (!constructor.isAlive()) continue;
    ZELMethodSignature const& signature = *constructor.info->getMethodSignature();
    if (signature.getNumInputs() == 0) return constructor.info;
    if (signature.isVarargin()) chosen = constructor.info;
  }
  return chosen;
}

/// A method named delete is a destructor only if it takes just the object and gives nothing.
ZELMethodInfo* findDestructor(ZELMethodListI const& deleteMethods) {
  for (MethodMember const& method : deleteMethods) {
    if (!method.isAlive()) continue;
    ZELMethodSignature const& signature = *method.info->getMethodSignature();
    if (signature.getNumInputs() == 1 && signature.getNumOutputs() == 0) return method.info;
  }
  return nullptr;
}

}  // namespace

// ---- Native data and counting ----

ZELInterfacePtr ZELClassI::createInstance() {
  finalizeClass();
  return instanceFactory_ ? instanceFactory_(this) : nullptr;
}

void ZELClassI::addInstance(ZELInterfacePtr const& object) {
  finalizeClass();
  // One that was made before the class gained an ancestor with data has no word for it.
  if (instanceDataWords(*object).size() != ancestry_.instanceDataClasses().size()) {
    raise(ParentChangeMsgException(getName()));
  }
  ScopedValue const layingOut(instancesBeingLaidOut_, instancesBeingLaidOut_ + 1);
  std::size_t blockCount = 0;
  ScopeExit rollBack([&] { destroyInstanceData(object, blockCount); });
  for (ZELClassI const* const owner : ancestry_.instanceDataClasses()) {
    object->setInstanceData(owner->getName(), owner->classInfo_->createInstanceData(object));
    ++blockCount;
  }
  rollBack.dismiss();
  markInstanceDataCreated(*object);
  countLiveInstance();
}

void ZELClassI::removeInstance(ZELInterface* object) {
  if (!object->isInstanceDataCreated()) return;
  destroyInstanceData(object, ancestry_.instanceDataClasses().size());
  uncountLiveInstance();
  releaseIfUnneeded();
}

void ZELClassI::destroyInstanceData(ZELInterface* object, std::size_t blockCount) const {
  std::vector<ZELClassI*> const& owners = ancestry_.instanceDataClasses();
  std::span<void*> const words = instanceDataWords(*object);
  while (blockCount > 0) {
    --blockCount;
    // A block leaves the object before it goes: its release can run code that reads the object.
    void* const block = std::exchange(words[blockCount], nullptr);
    if (!block && owners.size() == 1) return;
    owners[blockCount]->classInfo_->destroyInstanceData(object, block);
  }
}

// A module's lock and unlock run its code, so all counts are right before any of them is called.

void ZELClassI::countLiveInstance() {
  ++ownInstanceCount_;
  for (Ancestor const& ancestor : ancestry_.hierarchy()) {
    ancestor.cls->liveInstanceCount_ += ancestor.paths;
  }
  for (Ancestor const& ancestor : ancestry_.hierarchy()) ancestor.cls->updateModuleLock();
}

void ZELClassI::uncountLiveInstance() {
  --ownInstanceCount_;
  for (Ancestor const& ancestor : ancestry_.hierarchy()) {
    // The first meta-objects were counted before their classes had any superclass.
    std::uint64_t& count = ancestor.cls->liveInstanceCount_;
    count -= std::min<std::uint64_t>(count, ancestor.paths);
  }
  for (Ancestor const& ancestor : ancestry_.hierarchy()) ancestor.cls->updateModuleLock();
}

void ZELClassI::updateModuleLock() {
  bool const wanted = liveInstanceCount_ > 0;
  if (wanted == moduleLocked_) return;
  moduleLocked_ = wanted;
  if (ZELModule* const module = classInfo_->getModule()) wanted ? module->lock() : module->unlock();
}

// ---- Construction ----

void ZELClassI::markInstanceConstructed(ZELInterfacePtr const& object) { markConstructed(*object); }

ZELInterfacePtr ZELClassI::createDefaultInstance() {
  ZELInterfacePtr object = createInstance();
  if (!object) return object;
  addInstance(object);
  object->initProperties();
  if (!getConstructors()->empty()) return runDefaultConstruction(object);
  markConstructed(*object);
  return object;
}

void ZELClassI::callConstructor(ZELConstructorCall& call) {
  finalizeClass();
  ZELClientContext const asThisClass(client(), kCalleeDepth);
  callConstructorWithClient(call, client());
}

void ZELClassI::callConstructorWithClient(ZELConstructorCall& call, ZELClient const* caller) {
  finalizeClass();
  call.constructor->invoke(caller, &call.nlhs, call.plhs, call.nrhs, call.prhs);
}

void ZELClassI::callDefaultConstructor(ZELInterfacePtr const& object) {
  ZELMethodInfo* const constructor = chooseDefaultConstructor(*getConstructors());
  if (!constructor) return;
  ZELMethodSignature const& signature = *constructor->getMethodSignature();
  ZELDataTypePtr const outputType =
      signature.getNumOutputs() > 0 ? ZELDataTypePtr(signature.getOutputType(0)) : ZELDataTypePtr();

  // The constructor may leave our array in the slot, replace it, or fail.
  QvContextGuard const temporaries;
  qvArray* output = omCreateZELOMatrix(1, 1, getName());
  omSetArrayElement(output, 0, object.get());
  ZELConstructorCall call{
      .className = getName(), .constructor = constructor, .nlhs = 1, .plhs = &output};
  callConstructor(call);
  if (output && !outputType.isNULL()) outputType->destroy(output);
}

void ZELClassI::callSuperclassConstructors(ZELInterfacePtr const& object, int count,
                                           ZELConstructorCall* calls, bool callTheRest) {
  finalizeClass();
  std::vector<ZELClassI*> notCalled = ancestry_.directSuperclasses();
  for (ZELConstructorCall& call : std::span(calls, static_cast<std::size_t>(std::max(count, 0)))) {
    ZELClassI* const superclass = lookupClassByName(call.className, false);
    if (!superclass) raise(InvalidSuperclassMsgException(call.className));
    superclass->callConstructor(call);
    std::erase(notCalled, superclass);
  }
  if (!callTheRest) return;
  for (ZELClassI* const superclass : notCalled) superclass->callDefaultConstructor(object);
}

// ---- Destruction ----

void ZELClassI::callDeleteMethods(ZELInterfacePtr const& object) {
  // Only the object's end runs the bodies, at its own step (runDeleteMethods). Anybody else asks
  // for that end, which does nothing more once it is under way.
  if (object && !object->isBeingDestroyed()) object->destroy(client());
}

void ZELClassI::runDeleteMethods(ZELInterfacePtr const& object) {
  for (std::size_t i = 0, count = ancestry_.hierarchy().size(); i < count; ++i) {
    Ancestor const& ancestor = ancestry_.hierarchy()[i];
    // The delete method of `handle` starts a deletion, so it has nothing to add to one.
    if (ancestor.name != knownName<"handle">()) ancestor.cls->callOwnDeleteMethod(object);
  }
}

void ZELClassI::callOwnDeleteMethod(ZELInterfacePtr const& object) {
  if (!isHandle()) return;
  ZELMethodInfo* const destructor = ownDestructor();
  if (!destructor) return;

  try {
    LanguageCallGuard const temporaries;
    ZELClientContext const asThisClass(client(), kCalleeDepth);
    if (auto* const body = dynamic_cast<DestructorBody*>(destructor)) {
      return body->runForEnd(client(), object.get());
    }
    qvArray const* input = omCreateZELOScalarFromInterface(object);
    qvArray* output = nullptr;
    int nlhs = 0;
    destructor->invoke(client(), &nlhs, &output, 1, &input);
  } catch (std::exception const&) {
    // A deletion cannot be stopped, and often has no caller who asked for it.
  }
}

// Most classes have none. That answer holds while the tables do, since a method that has died stays
// dead; the finding of a destructor is not kept, as the method may die.
ZELMethodInfo* ZELClassI::ownDestructor() {
  if (destructorlessGeneration_ == memberTableGeneration_ + 1) return nullptr;
  ZELMethodInfo* const destructor = findDestructor(*getLocalMethods(knownName<"delete">()));
  if (!destructor && isFinalized()) destructorlessGeneration_ = memberTableGeneration_ + 1;
  return destructor;
}

// ---- Events ----

void ZELClassI::notifyInstanceCreated(ZELInterface* instance) {
  notifyHierarchy(knownName<"InstanceCreated">(), instance);
}

void ZELClassI::notifyInstanceDestroyed(ZELInterface* instance) {
  notifyHierarchy(knownName<"InstanceDestroyed">(), instance);
}

bool ZELClassI::areInstanceEventsHeard() const {
  return std::ranges::any_of(ancestry_.hierarchy(), [](Ancestor const& ancestor) {
    return hasListeners(*ancestor.cls->metaClassObject_);
  });
}

void ZELClassI::notifyHierarchy(ZELNameID const& event, ZELInterface* instance) {
  // Mostly nobody listens, and then no code can run.
  if (!areInstanceEventsHeard()) return releaseIfUnneeded();

  // A listener may delete the instance and then clear its class.
  ++pins_;
  ScopeExit const unpin([this] {
    --pins_;
    releaseIfUnneeded();
  });
  for (std::size_t i = 0, count = ancestry_.hierarchy().size(); i < count; ++i) {
    ZELInterface* const source = ancestry_.hierarchy()[i].cls->metaClassObject_;
    if (!hasListeners(*source)) continue;
    ZELClassInstanceEventDataI data(event, source, instance);
    // Asked again for each class, since the listeners of the one before may have deleted it.
    if (!data.isStillNews()) return;
    source->notify(client(), event, &data);
  }
}

}  // namespace zelo
