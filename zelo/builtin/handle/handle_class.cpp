// `handle`, the implicit superclass of every handle class, and its subclass `dynamicprops`.

#include <memory>

#include <zelo/bridge/upcalls.hpp>
#include <zelo/builtin/handle/arguments.hpp>
#include <zelo/builtin/handle/events/add_listener.hpp>
#include <zelo/builtin/handle/events/notify.hpp>
#include <zelo/builtin/handle/findobj/search.hpp>
#include <zelo/builtin/handle/private_send_event.hpp>
#include <zelo/builtin/handle/relational_operators.hpp>
#include <zelo/classdef/upcalls.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/generic.hpp>
#include <zelo/core/markers.hpp>
#include <zelo/objects/event_data.hpp>

namespace zelo {
namespace {

/// (class)
using EmptyDynamicPropNameMsgException =
    CatalogError<"VELKOR:class:EmptyDynamicPropName", Message::ERR_ZELO_EMPTY_DYNPROP_NAME>;

[[noreturn]] void raiseEmptyDynamicPropName(char const* className) {
  raise(EmptyDynamicPropNameMsgException(className));
}

/// An object is invalid from the start of its destruction, so also to its own delete methods.
bool isUsable(ZELInterface const* object) { return object && !object->isBeingDestroyed(); }

/// A new array of `property`, or an empty one for null.
qvArray* propertyArray(ZELInterface* property) {
  return property ? omCreateZELOScalarFromInterface(property)
                  : omCreateZELOEmpty(metaPropertyClassID());
}

// Shared by findprop and addprop, which both read the name as input 1 of this signature.
std::unique_ptr<ZELMethodSignature> makePropertyByNameSignature() {
  return makeSignature({.inputs = {{"object", "handle scalar"}, {"propname", "string"}},
                        .outputs = {{"prop", "meta.property"}}});
}

// Null elements and objects already being destroyed are passed over, so calling delete again from
// within a delete method starts no second destruction. The method is not sealed, so a class can
// define its own delete.
struct HandleDeleteMI final : NativeMethodInfo, PlaceholderMethodInfo {
  HandleDeleteMI() : NativeMethodInfo({.name = "delete"}, {.inputs = {{"obj", "handle"}}}) {}

  void run(MethodCall const& call) override {
    for (ZELInterface* const object : objectElements(call.prhs[0])) {
      // The destruction runs as the public client, whoever called the method.
      if (isUsable(object)) object->destroy(ZELGetPublicClient());
    }
  }
};

// Sealed, so a subclass cannot replace the answer with its own.
struct HandleIsvalidMI final : NativeMethodInfo {
  HandleIsvalidMI()
      : NativeMethodInfo({.name = "isvalid", .isSealed = true},
                         {.inputs = {{"obj", "handle"}}, .outputs = {{"validity", "logical"}}}) {}

  void run(MethodCall const& call) override {
    qvArray const* const objects = call.prhs[0];
    // The answers have the shape of the input and are written in element order: a 2-by-3 array
    // gives a 2-by-3 result with six answers. An empty input gives an empty result, as the loop
    // below never runs.
    qvArray* const validity =
        qvCreateLogicalArray_730(qvGetNumberOfDimensions(objects), objects->get_dimensions());
    bool* answer = qvGetData<bool>(validity);
    for (ZELInterface const* const object : objectElements(objects)) *answer++ = isUsable(object);
    call.setResult(validity);
  }
};

struct HandleFindpropMI final : NativeMethodInfo {
  HandleFindpropMI() : NativeMethodInfo({.name = "findprop"}, makePropertyByNameSignature()) {}

  void run(MethodCall const& call) override {
    // Only the first element is asked, as the signature declares a scalar. The test is for null
    // alone and does not consult isUsable, so it does not itself turn away an object whose
    // destruction has begun.
    ZELInterface const* const object = omGetFirstElementInterface(call.prhs[0]);
    if (!object) raiseInvalidHandle();
    // A null from getProperty becomes an empty array in propertyArray rather than an error, so
    // callers have to test for empty.
    call.setResult(propertyArray(object->getProperty(call.text(1))));
  }
};

struct HandleFindobjMI final : NativeMethodInfo {
  HandleFindobjMI()
      : NativeMethodInfo({.name = "findobj"}, {.inputs = {{"H", "handle"}, {"varargin", "any"}},
                                               .outputs = {{"HM", "handle"}},
                                               .varargin = true}) {}

  void run(MethodCall const& call) override {
    // This has to come first: prhs[0] and subspan(1) below both need at least one input. With
    // exactly one, the query is an empty span.
    if (call.nrhs < 1) qvErrMsg(kQvTooFewInputs);
    call.setResult(findobjSearch(call.prhs[0], call.inputs().subspan(1), call.caller));
  }
};

struct HandleCI final : BuiltinClassInfo, NoConstructClassInfo {
  HandleCI()
      : BuiltinClassInfo({.name = "handle",
                          .description = "Base class for handle classes",
                          .isContainmentAllowed = true}) {}

  void populateClass(ZELClass* cls, ZELClient const*) override {
    addRelationalOperators(*cls);
    cls->addMethod(new HandleDeleteMI);
    cls->addMethod(new HandleIsvalidMI);
    cls->addMethod(new HandleFindpropMI);
    addNotifyMethods(*cls);
    addAddListenerMethods(*cls);
    cls->addMethod(new HandleFindobjMI);
    cls->addEvent(new PrivateSendEvent(
        "ObjectBeingDestroyed", "Notifies listeners that a particular object has been destroyed."));
  }
};

// Adds the property, fetches its array and only then sends the event, so listeners find the
// property already in place.
struct DynamicpropsAddprop2MI final : NativeMethodInfo {
  DynamicpropsAddprop2MI() : NativeMethodInfo({.name = "addprop"}, makePropertyByNameSignature()) {}

  void run(MethodCall const& call) override {
    ZELNameID const name = call.text(1);
    // The name is checked before the target is resolved and before anything is created, so an
    // empty name leaves the object as it was.
    if (name.isNULL()) raiseEmptyDynamicPropName(qvGetClassName(call.prhs[0]));
    ZELInterface* const object = targetObject(call.prhs[0]);

    // The holder frees the definition if addDynamicProperty raises. Once that call has returned,
    // the object has the definition, and release() keeps it from being deleted here as well.
    std::unique_ptr<ZELGenericProp> info(
        ZELGenericProp::createNewDynamicProp(name, knownName<"any">()));
    object->addDynamicProperty(info.get());
    static_cast<void>(info.release());
    // The result is looked up on the object by name and built before the event, so nothing a
    // listener does can alter which property is fetched. The holder frees the array if the
    // notification raises.
    QvArrayHolder property(propertyArray(object->getDynamicProperty(name)));

    ZELEventDataI data;
    notifyEventWithData(object, knownName<"PropertyAdded">(), &data, nullptr);
    call.setResult(property.release());
  }
};

struct DynamicpropsCI final : BuiltinClassInfo {
  DynamicpropsCI()
      : BuiltinClassInfo({.name = "dynamicprops",
                          .description = "class supporting dynamic (per-instance) properties",
                          .isContainmentAllowed = true}) {}

  // The general handle methods come from the superclass; only addprop and the two events are added
  // here.
  void populateClass(ZELClass* cls, ZELClient const*) override {
    cls->addSuperclass(knownName<"handle">(), /*noOwnData=*/true);
    cls->addMethod(new DynamicpropsAddprop2MI);
    cls->addEvent(new PrivateSendEvent(
        "PropertyAdded", "Notifies listeners that a dynamic property has been added."));
    cls->addEvent(new PrivateSendEvent(
        "PropertyRemoved", "Notifies listeners that a dynamic property has been removed."));
  }
};

}  // namespace

void registerHandleClass() {
  ZELClass::addGlobalClass(new HandleCI);
  ZELClass::addGlobalClass(new DynamicpropsCI);
}

// Tells the built-in delete from a delete that a class defines itself, by type and not by name.
// HandleDeleteMI is local to this source, so other code needs this function for the test. A null
// method gives false.
bool isHandleDeleteMethod(ZELMethodInfo const* method) {
  return dynamic_cast<HandleDeleteMI const*>(method) != nullptr;
}

}  // namespace zelo
