/*
 * Carries out addlistener: a call's inputs are checked first, then one listener object is
 * constructed for each source and offered to that source to keep alive. The methods lay out their
 * inputs in the order that the listener class's constructor takes and pass them to
 * createListeners, which swaps the first input for one source after another. The forms for
 * property events share one run method and differ in how they turn their second input into
 * meta.property objects.
 */
#include <span>
#include <string>

#include <zelo/bridge/object_functions.hpp>
#include <zelo/builtin/handle/arguments.hpp>
#include <zelo/builtin/handle/events/add_listener.hpp>
#include <zelo/builtin/handle/events/auto_listeners.hpp>
#include <zelo/builtin/handle/events/event_arguments.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/prop_info.hpp>

namespace zelo {
namespace {

// Asks the class of the array and looks at no single element. An event passes if that class has
// it, or if it is valid for objects of the class's connectivity.
void checkObjectEvent(qvArray const* sources, ZELNameID const& event) {
  ZELClass& cls = classOfSources(sources);
  if (cls.getEvent(event) || ZELInterface::isValidObjectEvent(event, cls.getConnectivity())) return;
  if (qvIsHeterogeneousArray(sources)) {
    raiseMessageError("VELKOR:class:InvalidEvent", Message::ERR_ZELO_HETARRAY_INVALID_EVENT, event,
                      cls.getName(), cls.getName());
  }
  raiseInvalidEvent(event.c_str(), cls.getName().c_str());
}

/// The caller is the constructor's client, so it is its listen access that counts.
ZELInterfacePtr constructAndKeepListener(ZELNameID const& listenerClass, ZELInterface* source,
                                         std::span<qvArray const*> inputs,
                                         ZELClient const* caller) {
  QvArrayHolder const sourceArray(omCreateZELOScalarFromInterface(source));
  // The slot now points at a temporary that is freed on return, so the caller must not read it
  // afterwards; the next call overwrites it.
  inputs[0] = sourceArray.get();
  QvArrayHolder const made(omConstructObjectWithClient(
      listenerClass, static_cast<int>(inputs.size()), inputs.data(), caller));

  ZELInterfacePtr listener = omGetFirstElementInterface(made.get());
  // Constructing runs the class's InstanceCreated listeners, which may have deleted the source.
  if (listener) keepAutoListener(*requireLiveObject(source), listener);
  return listener;
}

/// A column with one listener for each source. `inputs` are those of the listener's constructor,
/// except that the first is all the sources.
qvArray* createListeners(ZELNameID const& listenerClass, std::span<qvArray const*> inputs,
                         ZELClient const* caller) {
  // Read before the loop, because the first construction replaces inputs[0]. Three sources give a
  // 3-by-1 result, and an empty array a 0-by-1 one.
  auto const sources = objectElements(inputs[0]);
  QvArrayHolder listeners(omCreateZELOMatrix(sources.size(), 1, listenerClass));
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // Each source is checked at its own turn rather than before the loop, since constructing an
    // earlier listener can run code that deletes a later source.
    omSetArrayElement(
        listeners.get(), i,
        constructAndKeepListener(listenerClass, requireLiveObject(sources[i]), inputs, caller));
  }
  return listeners.release();
}

struct HandleAddListener3MI final : NativeMethodInfo {
  HandleAddListener3MI()
      : NativeMethodInfo({.name = "addlistener"},
                         {.inputs = {{"sources", "handle"},
                                     {"eventname", "char vector"},
                                     {"callback", "function_handle scalar"}},
                          .outputs = {{"L", "event.listener"}}}) {}

  void run(MethodCall const& call) override {
    checkObjectEvent(call.prhs[0], qvArrayToStdString(call.prhs[1]).c_str());
    // A local copy of the pointers, since createListeners writes to the first slot while the
    // call's own inputs must stay as they are.
    qvArray const* inputs[] = {call.prhs[0], call.prhs[1], call.prhs[2]};
    call.setResult(createListeners(knownName<"event.listener">(), inputs, call.caller));
  }
};

/// Dynamic properties count only for a single source.
ZELInterfacePtr findObservedProperty(qvArray const* sources, char const* name) {
  // A deleted scalar raises InvalidHandle here. An empty array is not scalar, so it is judged by
  // its class.
  ZELInterfacePtr property = qvIsScalar(sources) ? targetObject(sources)->getProperty(name)
                                                 : classOfSources(sources).getProperty(name);
  if (!property) raiseInvalidProperty(name, qvGetClassName(sources));
  return property;
}

/// The forms for property events, which differ in how their second input gives the properties.
class AddPropertyListenerMI : public NativeMethodInfo {
 protected:
  explicit AddPropertyListenerMI(Parameter const& properties)
      : NativeMethodInfo({.name = "addlistener"},
                         {.inputs = {{"sources", "handle"},
                                     properties,
                                     {"eventname", "char vector"},
                                     {"callback", "function_handle scalar"}},
                          .outputs = {{"L", "event.proplistener"}}}) {}

 private:
  /// The meta.property objects, as event.proplistener takes them.
  virtual QvArrayHolder resolveProperties(MethodCall const& call) const = 0;

  void run(MethodCall const& call) final {
    qvArray const* const sources = call.prhs[0];
    // An early check of the first object; the others are checked as createListeners reaches them.
    // Empty sources are let through, since they have no first object, but their property and event
    // names are still checked below.
    if (!qvIsEmpty(sources)) targetObject(sources);
    // The holder has to outlive createListeners, as the inputs below just borrow its array.
    QvArrayHolder const properties = resolveProperties(call);
    requirePropertyEvent(call.prhs[2], sources);

    qvArray const* inputs[] = {sources, properties.get(), call.prhs[2], call.prhs[3]};
    call.setResult(createListeners(knownName<"event.proplistener">(), inputs, call.caller));
  }
};

struct HandleAddListener4MI final : AddPropertyListenerMI {
  HandleAddListener4MI() : AddPropertyListenerMI({"properties", "meta.property"}) {}

  QvArrayHolder resolveProperties(MethodCall const& call) const override {
    for (ZELInterface const* const property : objectElements(call.prhs[1])) {
      if (ZELPropInfo const* const info = zeliToProp(property)) {
        // Called for its check alone: it raises if the sources lack a property of this name. The
        // listener gets the caller's own meta.property objects, not the one found here.
        findObservedProperty(call.prhs[0], info->getName());
      }
    }
    // The caller still owns the input, so the holder needs a share of its own to let go of.
    return QvArrayHolder::sharedCopyOf(call.prhs[1]);
  }
};

struct HandleAddListener4stringMI final : AddPropertyListenerMI {
  HandleAddListener4stringMI() : AddPropertyListenerMI({"propertyname", "string"}) {}

  QvArrayHolder resolveProperties(MethodCall const& call) const override {
    return QvArrayHolder(
        omCreateZELOScalarFromInterface(findObservedProperty(call.prhs[0], call.text(1))));
  }
};

struct HandleAddListener4cellMI final : AddPropertyListenerMI {
  HandleAddListener4cellMI() : AddPropertyListenerMI({"propertynames", "cell"}) {}

  QvArrayHolder resolveProperties(MethodCall const& call) const override {
    qvArray const* const names = call.prhs[1];
    QvArrayHolder properties(qvCreateCellMatrix_730(qvGetNumberOfElements(names), 1));
    // Two names give a 2-by-1 cell array of meta.property objects in the same order. If a name is
    // unknown, the raise leaves the holder to free what has been filled in so far.
    for (std::size_t i = 0; i < qvGetNumberOfElements(names); ++i) {
      std::string const name = qvArrayToStdString(qvGetCell_730(names, i));
      qvSetCell_730(
          properties.get(), i,
          omCreateZELOScalarFromInterface(findObservedProperty(call.prhs[0], name.c_str())));
    }
    return properties;
  }
};

}  // namespace

void addAddListenerMethods(ZELClass& handleClass) {
  // The methods have the same name and are told apart by their signatures: three inputs, or four
  // with a second input of class meta.property, string or cell.
  handleClass.addMethod(new HandleAddListener3MI);
  handleClass.addMethod(new HandleAddListener4MI);
  handleClass.addMethod(new HandleAddListener4stringMI);
  handleClass.addMethod(new HandleAddListener4cellMI);
}

}  // namespace zelo
