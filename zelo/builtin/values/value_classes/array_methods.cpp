/*
 * Implements methods of the built-in value classes, whose objects stand for a plain array.
 * Constructors, conversions and transforms pass the unwrapped arrays to the builtin of their own
 * name, then store or wrap the result where an object is due. The index conversion and `empty`
 * build their results here.
 */
#include <cstdint>

#include <zelo/builtin/values/value_classes/methods.hpp>
#include <zelo/classes/default_methods.hpp>
#include <zelo/core/text.hpp>

namespace zelo {

void CtorMethodInfo::run(MethodCall const& call) {
  // Constructs only if the method bears the class's name and the output already holds an object to
  // fill; otherwise it is a plain conversion.
  bool const constructs =
      compareText(getName(), valueClass().getName()) == 0 && valueClass().isInstance(call.plhs[0]);
  if (!constructs) return callBuiltin(call, Objects::Unwrapped, getName());

  // The builtin answers into a separate slot, since call.plhs[0] holds the object that setData
  // fills.
  QvArrayHolder value;
  int outputs = 1;
  callBuiltin({call.caller, &outputs, value.slot(), call.nrhs, call.prhs}, Objects::Unwrapped,
              getName());
  // A conversion method may answer with an object of the class, which stands for its array.
  if (valueClass().isInstance(value.get())) value = valueClass().plainArrayOf(value.get());
  valueClass().setData(call.plhs[0], value.get());
  countUnrequestedOutput(call);
}

void TransformMethodInfo::run(MethodCall const& call) {
  callBuiltin(call, Objects::Unwrapped, getName());
  // The result is wrapped after the first input, so without inputs it stays as the builtin gave
  // it.
  if (call.nrhs > 0) wrapResult(call, call.prhs[0]);
}

void SubsindexMethodInfo::run(MethodCall const& call) {
  if (call.nrhs < 1) qvErrMsg(kQvTooFewInputs);
  qvArray const* const object = call.prhs[0];
  // A deep copy, because the numbers are decremented in place and the object must keep its own.
  QvArrayHolder indices(qvIsEmpty(object) ? valueClass().createEmptyArray(dimensionsOf(object))
                                          : qvCreateDeepCopy(valueClass().getData(object)));
  // The conversion may return the same array, which the holder already owns; only a different one
  // replaces it.
  if (qvArray* const converted = qvMustBe(indices.get(), kQvUint64); converted != indices.get()) {
    indices.reset(converted);
  }

  // Zero wraps round, and the host refuses that index as it would have refused zero.
  std::size_t const stride = qvIsComplex(indices.get()) ? 2 : 1;
  auto* const numbers = qvGetData<std::uint64_t>(indices.get());
  // Complex numbers lie as pairs, and the stride skips the imaginary parts: 3, 0, 5, 0 becomes 2,
  // 0, 4, 0.
  for (std::size_t i = 0; i < qvGetNumberOfElements(indices.get()); ++i) --numbers[i * stride];
  call.plhs[0] = indices.release();
  *call.nlhs = 1;
}

// Keeps a reference to `valueClass`, which must outlive the method.
EmptyMethodInfo::EmptyMethodInfo(BuiltinValueClassInfo const& valueClass)
    : NativeMethodInfo({.name = "empty",
                        .description = "Returns an empty object array of the given size",
                        .isFirstArgDispatch = false,
                        .isStatic = true,
                        .isVisible = false,
                        .overridesAllSignatures = true},
                       {.inputs = {{"varargin", "any"}},
                        .outputs = {{"E", valueClass.getName()}},
                        .varargin = true}),
      valueClass_(valueClass) {}

void EmptyMethodInfo::run(MethodCall const& call) {
  call.setResult(valueClass_.createEmptyArray(parseEmptySize(call)));
}

}  // namespace zelo
