/*
 * Makes host function handles that lead to the methods and local functions of classes, and tells
 * whether a handle's function is the one now running. A handle carries a payload that stores names
 * rather than a function pointer, so each use looks the function up again in the class as it then
 * stands. The host drives the payload through the free functions below, which cast its untyped
 * pointer back and go on to the payload's own methods.
 */
#include <cstdint>
#include <memory>
#include <utility>

#include <zelo/bridge/calls/function_handles.hpp>
#include <zelo/bridge/calls/method_call.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/memory.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {
namespace {

/// The payload of a handle. The host counts its copies of the handle in `useCount`.
struct ZELOFH : HostAllocated {
  ZELOFH(ZELNameID className, char const* functionName, bool inClassFolder)
      : className(std::move(className)), functionName(functionName), inClassFolder(inClassFolder) {}
  // Virtual because release deletes either kind of payload through a pointer to this base.
  virtual ~ZELOFH() = default;

  virtual void invoke(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) const = 0;

  /// The function as the class is defined now, or null.
  Mfh_VELKOR_fn* getFunction() const {
    return lookupMClassFunction(lookupClassByName(className, false), functionName.c_str(),
                                inClassFolder);
  }

  ZELNameID const className;
  ZELNameID const functionName;
  bool const inClassFolder;
  // Starts at 1 for the reference that createHandle passes on. After one addRef it is 2, so the
  // second release brings it to 0 and deletes the payload.
  std::uint64_t useCount = 1;
};

struct ZELOLocalFH final : ZELOFH {
  ZELOLocalFH(ZELNameID const& className, char const* functionName)
      : ZELOFH(className, functionName, false) {}

  void invoke(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) const override {
    if (Mfh_VELKOR_fn* const function = getFunction()) function->dispatch(nlhs, plhs, nrhs, prhs);
  }
};

struct ZELOMethodFH final : ZELOFH {
  ZELOMethodFH(ZELNameID const& className, char const* methodName, MethodHandleOptions options)
      : ZELOFH(className, methodName, options.inClassFolder), options(options) {}

  void invoke(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) const override {
    // The client is asked for at each call, not stored when the handle is made, so access depends
    // on who calls the handle. A false result becomes the host's signature error.
    if (!callMethodByName(className, functionName, getCallingClient(), nlhs, plhs, nrhs, prhs,
                          options.isStatic, options.checkSealed)) {
      droMethodSignatureError(className.c_str(), functionName.c_str());
    }
  }

  MethodHandleOptions const options;
};

// The cast is exact only because createHandle hands over a ZELOFH pointer, never one to a derived
// type.
ZELOFH* toPayload(void* payload) { return static_cast<ZELOFH*>(payload); }

void invokePayload(void* payload, int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
  if (payload) toPayload(payload)->invoke(nlhs, plhs, nrhs, prhs);
}

void addRef(void* payload) { ++toPayload(payload)->useCount; }

void release(void* payload) {
  if (--toPayload(payload)->useCount == 0) delete toPayload(payload);
}

// Only the two names count: the kind of payload and its options play no part.
bool isEqual(void* a, void* b) {
  return toPayload(a)->className == toPayload(b)->className &&
         toPayload(a)->functionName == toPayload(b)->functionName;
}

// Gives an empty string, not null, when there is no payload or its function can't be found.
char const* getName(void* payload) {
  Mfh_VELKOR_fn const* const function = payload ? toPayload(payload)->getFunction() : nullptr;
  return function ? function->get_complete_name() : "";
}

constexpr function_handle_table kPayloadTable = {addRef, release, isEqual, getName,
                                                 [] { return 0; }};

// Takes ownership of the payload, which from here on lives by its use count. The table is
// registered once, before the first handle is made.
qvArray* createHandle(std::unique_ptr<ZELOFH> payload) {
  static bool registered = false;
  if (!registered) qvFunctionHandleRegistration(&kPayloadTable);
  registered = true;
  return qvCreateFunctionHandle(invokePayload, payload.release(), addRef, release);
}

bool isOfOpaqueModule(Mfh_VELKOR_fn const& function) {
  return function.get_module() && function.get_module()->get_kind() == Mlm_KIND_OPAQUE;
}

}  // namespace

qvArray* createMethodFunctionHandle(ZELNameID const& className, char const* methodName,
                                    MethodHandleOptions options) {
  return createHandle(std::make_unique<ZELOMethodFH>(className, methodName, options));
}

qvArray* createLocalFunctionHandle(ZELNameID const& className, char const* functionName) {
  return createHandle(std::make_unique<ZELOLocalFH>(className, functionName));
}

bool isExecutingFunction(qvArray const* handle, int nrhs, qvArray const* const* prhs) {
  Mdispatcher const* const dispatcher = Mdispatcher::pDMain;
  if (!dispatcher || !dispatcher->get_frame()) return false;
  Mfh_VELKOR_fn const* running = dispatcher->get_frame()->function;
  // Names with a leading underscore are the host's own helpers.
  if (*orEmpty(running->get_hfuncname()) == '_') {
    running = dispatcher->GetCurrentlyExecutingFunctionNotBuiltin();
  }
  if (!running) return false;

  // The shared invoker marks a handle as made here, and only then may its payload be cast. A
  // lookup that finds nothing gives false, since `running` is not null by now.
  if (qvGetFunctionHandleInvoker(handle) == invokePayload) {
    return toPayload(qvGetFunctionHandlePayload(handle))->getFunction() == running;
  }
  Mfh_VELKOR_fn const* const target = droIsVELKORFunctionHandle(handle)
                                          ? droGetVELKORFunctionFromHandle(handle, nrhs, prhs)
                                          : nullptr;
  // Settles two cases at once: no target gives false, the running function itself gives true.
  if (!target || target == running) return target != nullptr;
  // A handle to a method leads to the dispatcher's passage, one frame above the method's body.
  return isOfOpaqueModule(*target) && running->is_recorded() && !isOfOpaqueModule(*running) &&
         dispatcher->GetPreviouslyExecutingFunctionScope(running) == target;
}

}  // namespace zelo
