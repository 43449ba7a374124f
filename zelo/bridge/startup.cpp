/*
 * Defines the library's built-in classes and registers its switches and commands with the host.
 * registerBuiltinTypes makes the classes and then completes those of the package `meta`;
 * registerFeatureSwitches starts the system context before it registers anything.
 */
#include <utility>

#include <zelo/bridge/access_points/java_visible.hpp>
#include <zelo/bridge/arrays/conversion.hpp>
#include <zelo/bridge/calls/interface_data.hpp>
#include <zelo/bridge/gateways/gateways.hpp>
#include <zelo/bridge/startup.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/upcalls.hpp>
#include <zelo/host/sendra.hpp>
#include <zelo/types/builtin_types.hpp>
#include <zelo/types/class_types.hpp>

namespace zelo {
namespace {

void isHeterogeneous(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  requireOneInput(nlhs, nrhs);
  // The heterogeneous test is put only to arrays of the library's objects; other input answers
  // false.
  plhs[0] = qvCreateLogicalScalar(omIsZELO(prhs[0]) && qvIsHeterogeneousArray(prhs[0]));
}

/// The package `meta` had to make its classes before there were any types to describe them with.
void completeMetaClasses() {
  for (char const* const name : {"meta.type", "meta.event", "meta.method", "meta.property",
                                 "meta.class", "meta.package", "meta.DynamicProperty"}) {
    // All seven types are added before the first class is completed below.
    zeloAddClassType(name);
  }
  for (char const* const name : {"meta.property", "meta.method", "meta.event", "meta.class"}) {
    lookupClassByName(name, false)->completeBootstrapClass();
  }
  lookupClassByName(metaDynamicPropertyClassID(), false)->finalizeClass();
}

}  // namespace

VelkorInterfaceData* createInterfaceData() { return new VelkorInterfaceData; }

void registerBuiltinTypes() {
  registerHandleClass();
  registerJavaVisibleClass();
  registerBuiltinDataTypes();
  registerBuiltinEnumerations();
  completeMetaClasses();
  // Called for its effect, not its result: the first call makes the package `event`.
  getDefaultEventDataClassName();
}

void registerFeatureSwitches() {
  static bool registered = false;
  // The flag is set before the work starts, so a call made during the start returns at once, and a
  // start that raises is not tried again.
  if (std::exchange(registered, true)) return;
  getSystemContext();
  registerTimeInfoCommands();
  svRegisterFeature(kStructConversionFeature, 1, nullptr, nullptr);
  svRegisterFeature("isheterogeneous", 0, nullptr, isHeterogeneous);
  // The lambda passes the switch's value on, and registerTreeClasses defines the tree classes for
  // 1.
  svRegisterFeature(
      "TreeConnect", 0, [](int value) { registerTreeClasses(value); }, nullptr);
}

}  // namespace zelo
