#include <utility>

#include <zelo/classes/class_object.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/plain_event_data.hpp>
#include <zelo/host/sendra.hpp>
#include <zelo/objects/cycle_info.hpp>
#include <zelo/objects/events/listener_table.hpp>
#include <zelo/objects/lifetime/collector.hpp>
#include <zelo/objects/object.hpp>

namespace zelo {
namespace {

/// The objects that are allocated, deleted ones included.
std::int32_t liveObjectCount = 0;
bool liveObjectCountRegistered = false;
std::uint64_t endsBegunCount = 0;

void reportLiveObjectCount(int, qvArray** plhs, int, qvArray const**) {
  plhs[0] = qvCreateDoubleScalar(liveObjectCount);
}

template <class Step>
void ignoringErrors(Step step) noexcept {
  try {
    step();
  } catch (...) {
    // The object is on its way out, and there is nobody to tell.
  }
}

}  // namespace

ZELInterfaceI::ZELInterfaceI(ZELClass* cls, ZELConnectivity kind) : class_(cls) {
  instanceFlags_.connectivityKind = static_cast<std::uint16_t>(kind);
  if (!liveObjectCountRegistered) {
    svRegisterFeature("zelocount", 0, nullptr, reportLiveObjectCount);
    liveObjectCountRegistered = true;
  }
  ++liveObjectCount;
}

ZELInterfaceI::~ZELInterfaceI() {
  if (instanceFlags_.namedAsSource) ListenerRegistration::endAllWithSource(this);
  --liveObjectCount;
}

std::uint64_t ZELInterfaceI::endsBegun() { return endsBegunCount; }

void ZELInterfaceI::markDestroyed() {
  ++endsBegunCount;
  noteChange();
  noteStateChange();
  instanceFlags_.lifeState = LifeState::Destroyed;
  class_ = nullptr;
}

void ZELInterfaceI::lock() {
  if (instanceFlags_.locked) raise(EInterfaceLocked());
  instanceFlags_.locked = true;
}

bool ZELInterfaceI::isDestroyAllowed(ZELClient const* client) {
  return !class_ || class_->isDestroyAllowed(client, this);
}

void ZELInterfaceI::destroy(ZELClient const* client) {
  ZELInterfacePtr const self(this);
  if (isDestroyAllowed(client)) destroySequence();
}

void ZELInterfaceI::destroySequence() {
  if (isBeingDestroyed()) return;
  ZELInterfacePtr const self(this);
  bool const wasConstructed = isValid();
  ++endsBegunCount;
  instanceFlags_.lifeState = LifeState::BeingDestroyed;
  onDestructionStarted();

  if (hasListeners()) {
    ZELEventDataI data(getObjectBeingDestroyedEvent(), this);
    fire(data);
  }
  if (class_) toClassObject(class_)->notifyInstanceDestroyed(self);
  if (connectivityKind() != ZELConnectivity::None) destroyDescendants(ZELGetPublicClient());
  if (class_ && wasConstructed) {
    // An end that waited for the outermost release runs them as deep as it was caused.
    Collector::callNestedWhereCaused([&] { toClassObject(class_)->runDeleteMethods(self); });
  }
  {
    // Where its values go: what they leave held waits with its test (Collector).
    Collector::ValuesLetGo const lettingGo;
    leaveClass();
  }
  if (hasParent()) link(Link::Parent)->disconnectChild(self);
  if (dynamicProperties_) destroyDynamicProperties();
  if (hasListeners()) dropListenerRegistrations();
  instanceFlags_.lifeState = LifeState::Destroyed;
}

void ZELInterfaceI::leaveClass() {
  // The object leaves its class before its native data go: their release can run code, which then
  // finds a deleted object that reaches none of them. Removing its last instance may be the end
  // of the class, so it is asked once at most.
  noteChange();
  noteStateChange();
  ++endsBegunCount;
  ZELClass* const cls = std::exchange(class_, nullptr);
  if (cls && isInstanceDataCreated()) cls->removeInstance(this);
}

void ZELInterfaceI::onUnreferenced() {
  pin();
  ignoringErrors([this] { destroySequence(); });
  dismantle();
  unpin();
  if (!isReferenced()) delete this;
}

// Nothing may point to an object that is freed. Something still can when an exception has cut its
// destruction short, or when it was given a link or a listener after the step that removes them.
void ZELInterfaceI::dismantle() noexcept {
  if (connectivityKind() != ZELConnectivity::None) ignoringErrors([this] { cutLinks(); });
  if (class_) ignoringErrors([this] { leaveClass(); });
  if (dynamicProperties_) ignoringErrors([this] { destroyDynamicProperties(); });
  if (hasListeners()) dropListenerRegistrations();
  if (!isBeingDestroyed()) ++endsBegunCount;
  instanceFlags_.lifeState = LifeState::Destroyed;
}

CycleInfo* ZELInterfaceI::newCycleInfo() { return zeloNewCycleInfo(this, nullptr); }

}  // namespace zelo
