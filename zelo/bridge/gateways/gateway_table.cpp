/*
 * Lays the built-in functions out in one constant array, wraps it in a header with tag, version
 * and count, and hands out pointers to both. A function's place in the array is what ties it to
 * the host's name for it, so moving an entry changes what that name calls; places 4 and 5 share
 * one function. The small gateways that look up a meta.class object or test for an object are
 * defined here too.
 */
#include <iterator>

#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/bridge/gateway_table.hpp>
#include <zelo/bridge/gateways/gateways.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

constexpr qvGateway kGateways[] = {
    createConstructedObject,    // 0
    superclassMethodHandle,     // 1
    metaClassOfName,            // 2
    metaClassOfObject,          // 3
    callSuperclassConstructor,  // 4
    callSuperclassConstructor,  // 5
    finishConstruction,         // 6
    isObject,                   // 7
    listClassProperties,        // 8
    listClassEvents,            // 9
    listSuperclasses,           // 10
    listEnumerations,           // 11
    classGateway,               // 12
    superiortoGateway,          // 13
    inferiortoGateway,          // 14
    isaGateway,                 // 15
    isFloatGateway,             // 16
    isIntegerGateway,           // 17
    isNumericGateway,           // 18
    methodsGateway,             // 19
    instancesGateway,           // 20
    importGateway,              // 21
};

// An entry added or dropped without changing kGatewayCount stops the build, so the header's count
// matches the array.
static_assert(std::size(kGateways) == kGatewayCount);

constexpr GatewayTable kTable = {kGateways, kGatewayTableTag, kGatewayTableVersion, kGatewayCount};

}  // namespace

qvGateway const* QueryVKFcns_zelo() { return kGateways; }
GatewayTable const* QueryVKFcnTable_zelo() { return &kTable; }

// Requires one input and ignores further ones, unlike the gateways that go through
// requireOneInput.
void metaClassOfName(int, qvArray** plhs, int nrhs, qvArray const** prhs) {
  if (nrhs < 1) qvErrMsg(kQvTooFewInputs);
  plhs[0] = metaClassFromName(qvArrayToStdString(prhs[0]).c_str());
}

void metaClassOfObject(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  requireOneInput(nlhs, nrhs);
  // A copy: the text may be that of a class which this call clears and defines anew.
  plhs[0] = metaClassFromName(ZELString(qvGetClassName(prhs[0])));
}

void isObject(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  requireOneInput(nlhs, nrhs);
  plhs[0] = qvCreateLogicalScalar(prhs[0]->get_class_id() == kQvObject || omIsZELO(prhs[0]));
}

}  // namespace zelo
