// event.listener and event.proplistener: listeners that the language can hold, inspect and change.
// A listener object listens for as long as it exists.

#include <cstdint>

#include <zelo/builtin/handle/arguments.hpp>
#include <zelo/builtin/handle/events/event_arguments.hpp>
#include <zelo/builtin/handle/events/event_package.hpp>
#include <zelo/builtin/handle/events/velkor_listener.hpp>
#include <zelo/builtin/handle/record_properties.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/class.hpp>

namespace zelo {
namespace {

using Listener = VelkorMultiListener;

// A getter and a setter as plain values. Since they hold no state, one pair can serve two
// properties, as kSources does for "Source" and "Sources".
template <class T>
using Accessors = typename ZELPropCPPT<Listener, T>::Accessors;

/// The recursion limit that Recursive = true stands for.
constexpr std::uint32_t kRecursiveLimit = 1024;

// The record keeps the limit unsigned, while the language sees an int32.
int recursionLimitOf(Listener* l) { return static_cast<int>(l->listener().getRecursionLimit()); }

constexpr Accessors<qvArray*> kSources{
    [](Listener* l) { return l->getSourcesArray(); },
    [](Listener* l, qvArray* value) { l->setSourcesFromArray(value); }};
constexpr Accessors<qvArray*> kContainers{
    [](Listener* l) { return l->getContainersArray(); },
    [](Listener* l, qvArray* value) { l->setContainersFromArray(value); }};
constexpr Accessors<char const*> kEventName{
    [](Listener* l) { return l->getEventName().c_str(); },
    [](Listener* l, char const* name) { l->setEventName(name); }};
constexpr Accessors<qvArray*> kCallback{
    [](Listener* l) { return l->getCallback(); },
    [](Listener* l, qvArray* callback) { l->setCallback(callback); }};
constexpr Accessors<bool> kEnabled{[](Listener* l) { return l->isEnabled(); },
                                   [](Listener* l, bool enabled) { l->setEnabled(enabled); }};
// Has no store of its own but is worked out from the recursion limit. A limit of 5 reads as true,
// yet assigning true sets 1024, so writing back the value just read can change the limit.
constexpr Accessors<bool> kRecursive{
    [](Listener* l) { return recursionLimitOf(l) > 0; },
    [](Listener* l, bool on) { l->listener().setRecursionLimit(on ? kRecursiveLimit : 0); }};
constexpr Accessors<int> kRecursionLimit{
    recursionLimitOf,
    [](Listener* l, int limit) { l->listener().setRecursionLimit(static_cast<unsigned>(limit)); }};

constexpr std::uint32_t kShown = ZELPropT::kUsualFlags;
// Takes away visibility and nothing else: such a property can still be read and set by its name.
constexpr std::uint32_t kHidden = kShown & ~ZELPropT::kVisible;
/// A second name for what another property stores, so the search for cycles must not count it.
constexpr std::uint32_t kAlias = ZELPropT::kDependent;

template <class T>
void addListenerProperty(ZELClass& cls, char const* name, char const* typeName,
                         Accessors<T> accessors, std::uint32_t flags, char const* description) {
  ZELDataTypePtr type(typeName);
  // A type name that cannot be resolved by itself is looked up through the package of the class.
  if (type.isNULL()) type = cls.getPackage()->getType(typeName);
  cls.addProperty(new ZELPropCPPT<Listener, T>(accessors, cls.getName(), name, type,
                                               MemberAccess::Public, MemberAccess::Public, flags,
                                               description));
}

/// What the two constructors share.
class ListenerConstructorMI : public NativeMethodInfo {
 protected:
  ListenerConstructorMI(ZELClass& cls, std::initializer_list<Parameter> inputs)
      : NativeMethodInfo({.name = cls.getUnqualifiedName()},
                         {.inputs = inputs, .outputs = {{nullptr, cls.getName()}}}),
        class_(cls) {}

  // Has to come first in run, because the code after it reads the inputs by position. The upper
  // limit is four for both constructors, while the lower one follows the signature: three for
  // event.listener, four for event.proplistener.
  void checkCounts(MethodCall const& call) const {
    constexpr int kMaxInputs = 4;
    if (*call.nlhs > 1) qvErrMsg(kQvTooManyOutputs);
    if (call.nrhs > kMaxInputs) qvErrMsg(kQvTooManyInputs);
    if (call.nrhs < getMethodSignature()->getNumInputs()) qvErrMsg(kQvTooFewInputs);
  }

  /// The record of the object under construction, which is made here if the call brings none.
  Listener& beginConstruction(MethodCall const& call) const {
    // An object that the call brings along is filled in as it stands. Otherwise one is created and
    // entered among the instances of the class, and takes the place of the empty output.
    if (!call.plhs[0] || qvIsEmpty(call.plhs[0])) {
      ZELInterfacePtr const object = class_.createInstance();
      class_.addInstance(object);
      // The new array is in place before the old one is destroyed, so the output never points at
      // freed memory.
      qvDestroyArray(std::exchange(call.plhs[0], omCreateZELOScalar(object)));
    }
    *call.nlhs = 1;

    // The record dates from the creation of the object, when createInstanceData made it, so here
    // it is only looked up. An object without one cannot be set up and counts as an invalid
    // handle.
    void* const record = targetObject(call.plhs[0])->getInstanceData(class_.getName());
    if (!record) raiseInvalidHandle();
    auto& listener = *static_cast<Listener*>(record);
    // Set before run attaches any sources, so that the listener already knows on whose behalf it
    // listens.
    listener.setClient(call.caller);
    return listener;
  }

 private:
  ZELClass& class_;
};

/// event.listener(sources, eventName, callback)
struct ListenerListenerMI final : ListenerConstructorMI {
  explicit ListenerListenerMI(ZELClass& cls)
      : ListenerConstructorMI(
            cls, {{nullptr, "any"}, {nullptr, "char"}, {nullptr, "function_handle"}}) {}

  // The sources come last, so that the callback and the event name are in place once the listener
  // is attached to anything. The sources double as containers here, unlike in event.proplistener.
  void run(MethodCall const& call) override {
    checkCounts(call);
    Listener& listener = beginConstruction(call);
    listener.useSourcesAsContainers();
    listener.setCallback(call.prhs[2]);
    listener.setEventName(qvArrayToStdString(call.prhs[1]).c_str());
    listener.setSourcesFromArray(call.prhs[0]);
  }
};

/// event.proplistener(objects, properties, eventName, callback)
struct ListenerProplistenerMI final : ListenerConstructorMI {
  explicit ListenerProplistenerMI(ZELClass& cls)
      : ListenerConstructorMI(
            cls,
            {{nullptr, "any"}, {nullptr, "any"}, {nullptr, "char"}, {nullptr, "function_handle"}}) {
  }

  void run(MethodCall const& call) override {
    checkCounts(call);
    // Checked before the object is made, so a wrong event name leaves no half-built listener
    // behind.
    ZELNameID const event = requirePropertyEvent(call.prhs[2], call.prhs[0]);
    Listener& listener = beginConstruction(call);
    listener.setCallback(call.prhs[3]);
    listener.setEventName(event.c_str());
    // The containers are the objects observed and the sources are their meta.property objects. As
    // in event.listener, the sources are set last, when the rest is ready.
    listener.setContainersFromArray(call.prhs[0]);
    listener.setSourcesFromArray(call.prhs[1]);
  }
};

// The visible properties and "Containers" stand for what the record stores; the entries marked
// kAlias give the same data under another name. "Sources" repeats "Source", "FunctionHandle"
// repeats "Callback", and "RecursionLimit" shows the number behind "Recursive". A new second name
// needs the flag as well, or its value would be counted twice.
void populateListener(ZELClass& cls) {
  addListenerProperty<qvArray*>(cls, "Source", "cell", kSources, kShown, "Event sources");
  addListenerProperty<char const*>(cls, "EventName", "string", kEventName, kShown,
                                   "Name of event type being listened for");
  addListenerProperty<qvArray*>(cls, "Callback", "function_handle", kCallback, kShown,
                                "Event callback");
  addListenerProperty<bool>(cls, "Enabled", "logical scalar", kEnabled, kShown,
                            "Specifies whether or not listener is active");
  addListenerProperty<bool>(
      cls, "Recursive", "logical scalar", kRecursive, kShown,
      "Determines whether or not this listener is allowed to cause the event it is listening to");
  addListenerProperty<qvArray*>(cls, "Containers", "cell", kContainers, kHidden,
                                "Event containers");
  addListenerProperty<qvArray*>(cls, "Sources", "cell", kSources, kHidden | kAlias,
                                "Event sources");
  addListenerProperty<qvArray*>(cls, "FunctionHandle", "function_handle", kCallback,
                                kHidden | kAlias, "Event callback");
  addListenerProperty<int>(cls, "RecursionLimit", "int32 scalar", kRecursionLimit, kHidden | kAlias,
                           "Number of times listener can execute recursively");
  cls.addMethod(new ListenerListenerMI(cls));
}

// Shares the record of event.listener and inherits its properties. "Object" is a visible second
// name for the hidden "Containers", hence the alias flag.
void populateProplistener(ZELClass& cls) {
  cls.addSuperclass(knownName<"event.listener">(), /*noOwnData=*/true);
  addListenerProperty<qvArray*>(cls, "Object", "cell", kContainers, kShown | kAlias,
                                "Object whose property event is being observed");
  cls.addMethod(new ListenerProplistenerMI(cls));
}

// Describes both listener classes, which have the same kind of record and the same life cycle.
// What differs is the function that fills in the class; it is called without a check, so it must
// not be null.
class SchemaVelkorMultiListener final : public BuiltinClassInfo {
 public:
  SchemaVelkorMultiListener(char const* name, char const* description, void (*populate)(ZELClass&))
      : BuiltinClassInfo({.name = name,
                          .description = description,
                          .connectivity = ZELConnectivity::List,
                          .connectAccess = MemberAccess::Private}),
        populate_(populate) {}

  void populateClass(ZELClass* cls, ZELClient const*) override { populate_(*cls); }
  // Runs for each new object, ahead of the constructor methods, which rely on finding the record.
  // The pointer must be a Listener, as they cast it back to that type.
  void* createInstanceData(ZELInterface*) override { return new Listener; }
  void destroyInstanceData(ZELInterface*, void* data) override {
    // The record is ended through destroyListener and not with delete; this is the point where the
    // listener object's listening stops.
    if (data) static_cast<Listener*>(data)->destroyListener();
  }

 private:
  void (*populate_)(ZELClass&);
};

}  // namespace

// The listener class is added before proplistener, which names it as its superclass.
void addListenerClasses(ZELPackage& package) {
  package.addClass(new SchemaVelkorMultiListener("listener", "A class for listening to events",
                                                 populateListener));
  package.addClass(new SchemaVelkorMultiListener(
      "proplistener", "A class for listening to property events", populateProplistener));
}

}  // namespace zelo
