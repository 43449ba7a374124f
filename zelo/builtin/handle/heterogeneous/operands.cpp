/*
 * Carries operands to the host's functions and brings the results back for heterogeneous arrays. A
 * foreign operand goes through convertForHeterogeneousArray, which calls the class's `convert` by
 * way of callBoundFunction and accepts only a single object of the required class.
 * callBuiltinFunction takes the other route, straight to a built-in. From both call helpers an
 * empty holder means that there was no output, so callers have to test for it.
 */
#include <algorithm>
#include <string>

#include <boost/container/small_vector.hpp>
#include <boost/numeric/conversion/cast.hpp>

#include <zelo/bridge/calls/language_call.hpp>
#include <zelo/builtin/handle/heterogeneous/common_superclass.hpp>
#include <zelo/builtin/handle/heterogeneous/operands.hpp>
#include <zelo/core/host_call.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {
namespace {

// The host counts in int. numeric_cast throws if the size does not fit, where a plain cast would
// wrap silently.
int countOf(ArrayList inputs) { return boost::numeric_cast<int>(inputs.size()); }

}  // namespace

ZELClass& requireRoot(ZELClass* cls) {
  ZELClass* const root = findHeterogeneousRoot(cls);
  if (!root) raiseInvalidHeterogeneousArray();
  return *root;
}

QvArrayHolder relabelledCopy(qvArray const* array, ZELClass& cls) {
  QvArrayHolder copy(qvCreateSharedDataCopy(array));
  if (omIsZELO(array) || isEmptyDouble(array)) {
    labelArray(copy.get(), cls);
  } else {
    // The label of any other array means something else, so an empty array of objects stands in.
    copy.reset(omCreateZELOEmpty(cls.getName()));
    // The dimensions carry over: a 0-by-3 char array becomes a 0-by-3 array of objects, so later
    // size checks still see the operand's shape.
    qvSetDimensions_730(copy.get(), array->get_dimensions(), qvGetNumberOfDimensions(array));
  }
  return copy;
}

QvArrayHolder convertForHeterogeneousArray(ZELClass const& cls, qvArray const* value,
                                           ZELClass const& required) {
  std::string const source = qvGetClassName(value);
  ZELNameID const requiredName = required.getName();
  // `convert` receives two inputs: the name of the class as text, then the value.
  QvArrayHolder const className(qvCreateString(cls.getName().c_str()));
  qvArray const* const inputs[] = {className.get(), value};
  QvArrayHolder result = callBoundFunction(ZELString(cls.getName(), "convert", '.'), inputs);

  // This test has to come first, because the two after it, and their messages, read the result.
  if (!result || result->get_class_id() == kQvNone) {
    raiseMessageError("VELKOR:class:NoConversionResult",
                      Message::ERR_ZELO_HETARRAY_NO_CONVERSION_RESULT, source, source,
                      requiredName);
  }
  if (!qvIsA(result.get(), requiredName.c_str())) {
    raiseMessageError("VELKOR:class:InvalidConversionResult",
                      Message::ERR_ZELO_HETARRAY_BAD_CONVERSION, source,
                      qvGetClassName(result.get()), requiredName, requiredName);
  }
  if (!qvIsScalar(result.get())) {
    raiseMessageError("VELKOR:class:ConversionResultMustBeScalar",
                      Message::ERR_ZELO_HETARRAY_CONVERSION_MUST_BE_SCALAR, source,
                      qvGetClassName(result.get()));
  }
  return result;
}

QvArrayHolder callBuiltinFunction(char const* name, ArrayList inputs, int nlhs) {
  Mdispatcher* const dispatcher = Mdispatcher::pDMain;
  if (!dispatcher) return {};

  // One slot for each output, null until the function fills it. `nlhs` must be at least 1, since
  // the first slot is read below.
  boost::container::small_vector<qvArray*, 1> outputs(nlhs, nullptr);
  int const function = dispatcher->set_sfuncname_to_funcidx(name);
  dispatcher->lookup_builtin(function, countOf(inputs), inputs.data())
      ->dispatch(nlhs, outputs.data(), countOf(inputs), inputs.data());
  // Only the first output goes to the caller, so the others are destroyed here. With one output
  // the range is empty.
  std::for_each(outputs.begin() + 1, outputs.end(), qvDestroyArray);
  return QvArrayHolder(outputs.front());
}

QvArrayHolder callBoundFunction(char const* name, ArrayList inputs) {
  QvArrayHolder output;
  // The inputs take part in the lookup, so a method of their class can be the one that is found.
  if (auto* const function = lookupFunctionBinding(name, countOf(inputs), inputs.data())) {
    invokeFunctionHandle(nullptr, 1, output.slot(), countOf(inputs), inputs.data(), function);
  }
  return output;
}

QvArrayHolder withClassOfElements(QvArrayHolder result, bool requireHeterogeneousHandles) {
  if (result) setObjectArrayClass(result.get(), requireHeterogeneousHandles);
  return result;
}

}  // namespace zelo
