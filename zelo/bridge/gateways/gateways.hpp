// The built-in functions behind gateway_table.hpp, in the order of the table.

#pragma once

#include <type_traits>

#include <zelo/host/qv.hpp>

namespace zelo {

using Gateway = std::remove_pointer_t<qvGateway>;

/// (): the object that the running constructor builds.
Gateway createConstructedObject;
/// (method, superclass): a handle to the version that the running method overrides.
Gateway superclassMethodHandle;
/// (name) and (object): the meta.class object.
Gateway metaClassOfName, metaClassOfObject;
/// ([object,] superclass, arguments...): runs that constructor on the object being built.
Gateway callSuperclassConstructor;
/// (object): ends a constructor, with this as its result.
Gateway finishConstruction;
/// (value): whether it is an object, new or old style.
Gateway isObject;
/// (class name or object): print the members, or return their names.
Gateway listClassProperties, listClassEvents, listSuperclasses, listEnumerations;

/// The last ten. Defined in zelo/dispatch.
Gateway classGateway, superiortoGateway, inferiortoGateway, isaGateway, isFloatGateway,
    isIntegerGateway, isNumericGateway, methodsGateway, instancesGateway, importGateway;

/// Raises the host's standard error unless there is exactly one input, and no more outputs than
/// `maxOutputs`.
inline void requireOneInput(int nlhs, int nrhs, int maxOutputs = 1) {
  if (nlhs > maxOutputs) qvErrMsg(kQvTooManyOutputs);
  if (nrhs > 1) qvErrMsg(kQvTooManyInputs);
  if (nrhs < 1) qvErrMsg(kQvTooFewInputs);
}

}  // namespace zelo
