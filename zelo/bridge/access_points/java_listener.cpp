// A listener of the host's Java side keeps none of its objects alive. A second listener therefore
// watches each of them die, so that the first forgets it in time; the same watch ends a listener
// that was asked to go with its containers.

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include <zelo/bridge/java.hpp>
#include <zelo/bridge/listeners/multi_listener.hpp>
#include <zelo/core/event_data.hpp>
#include <zelo/core/listener.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {

class ZELOJListener final : public ZELMultiListener {
 public:
  explicit ZELOJListener(JavaEventFcn onEvent) : onEvent_(onEvent) {}
  ~ZELOJListener() override { release(); }

  void listen(std::vector<ZELInterface*> const& containers,
              std::vector<ZELInterface*> const& sources, char const* eventName, bool autoDestroy);

  /// From now on the listener answers for the host's data, and no longer for its objects.
  void handOver(JavaReleaseFcn onRelease, void* userData) {
    onRelease_ = onRelease;
    userData_ = userData;
    releaseMirrors();
  }

  void notify(ZELEventData* event) override {
    if (isEnabled() && onEvent_) onEvent_(userData_, event);
    if (oneShot_) end();
  }

  void onObjectDestroyed(ZELInterface* object) {
    forgetObject(object);
    if (awaitedContainers_.erase(object) > 0 && awaitedContainers_.empty()) end();
  }

  /// Hands the host's data back, and deletes this as soon as its callback is not running.
  void end() {
    if (std::exchange(ended_, true)) return;
    release();
    destroyListener();
  }

 private:
  void watch(ZELInterface* object);

  void release() {
    watcher_.reset();
    if (JavaReleaseFcn const onRelease = std::exchange(onRelease_, nullptr)) onRelease(userData_);
  }

  JavaEventFcn onEvent_;
  JavaReleaseFcn onRelease_ = nullptr;
  void* userData_ = nullptr;
  ZELListenerPtr watcher_;
  /// The containers whose end is the listener's; none without auto destroy.
  std::unordered_set<ZELInterface const*> awaitedContainers_;
  bool oneShot_ = false;
  bool ended_ = false;
};

namespace {

class ZELOAutoDestroyListenerOp final : public ZELListenerOp {
 public:
  explicit ZELOAutoDestroyListenerOp(ZELOJListener& owner) : owner_(owner) {}

  void notify(ZELEventData* event) override { owner_.onObjectDestroyed(event->getSource()); }

 private:
  ZELOJListener& owner_;
};

}  // namespace

void ZELOJListener::listen(std::vector<ZELInterface*> const& containers,
                           std::vector<ZELInterface*> const& sources, char const* eventName,
                           bool autoDestroy) {
  setEventName(eventName);
  setSources(sources);
  setContainers(containers);

  auto op = std::make_unique<ZELOAutoDestroyListenerOp>(*this);
  watcher_.reset(ZELListener::createListener(op.get()));
  static_cast<void>(op.release());
  // One death can bring about another, and none must go unheard.
  watcher_->setRecursionLimit(UINT32_MAX);

  std::unordered_set<ZELInterface*> objects(containers.begin(), containers.end());
  objects.insert(sources.begin(), sources.end());
  for (ZELInterface* const object : objects) watch(object);

  oneShot_ = autoDestroy && getEventName() == ZELInterface::getObjectBeingDestroyedEvent();
  if (!autoDestroy || oneShot_) return;
  for (ZELInterface const* const container : containers) {
    if (!container->isBeingDestroyed()) awaitedContainers_.insert(container);
  }
}

void ZELOJListener::watch(ZELInterface* object) {
  if (object->isBeingDestroyed()) return forgetObject(object);
  watcher_->addSource(object, object, ZELInterface::getObjectBeingDestroyedEvent());
}

ZELOJListener* omCreateZELOJListener(JavaEventFcn onEvent, JavaReleaseFcn onRelease, void* userData,
                                     std::vector<ZELInterface*> containers,
                                     std::vector<ZELInterface*> sources, char const* eventName,
                                     bool autoDestroy) {
  auto* const listener = new ZELOJListener(onEvent);
  ScopeExit discard([&] { listener->end(); });
  listener->listen(containers, sources, eventName, autoDestroy);
  discard.dismiss();
  listener->handOver(onRelease, userData);
  return listener;
}

void omDeleteJavaListener(ZELOJListener* listener) { listener->end(); }
void omEnableJavaListener(ZELOJListener* listener, bool enable) { listener->setEnabled(enable); }
bool omIsEnabledJavaListener(ZELOJListener* listener) { return listener->isEnabled(); }

}  // namespace zelo
