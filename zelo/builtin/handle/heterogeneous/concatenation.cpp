/*
 * Lets a built-in concatenation accept object arrays of different classes. If all operands after
 * any leading empty doubles have one class, the built-in gets the inputs as they are. Otherwise
 * every operand is replaced by a copy labelled with the root of the dominant class, converted
 * first where necessary, and the class of the result is set from its elements.
 */
#include <algorithm>
#include <vector>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/builtin/handle/heterogeneous/common_superclass.hpp>
#include <zelo/builtin/handle/heterogeneous/concatenation.hpp>
#include <zelo/dispatch/dominant_class.hpp>

namespace zelo {
namespace {

// Only leading ones are dropped. A later empty double has no object class, so it sends the call to
// concatenateAsRoot.
ArrayList withoutLeadingEmpties(ArrayList arrays) {
  return {std::find_if_not(arrays.begin(), arrays.end(), isEmptyDouble), arrays.end()};
}

bool areOfOneClass(ArrayList arrays) {
  ZELClass const* const cls = arrays.empty() ? nullptr : classOfArray(arrays.front());
  // True for an empty list, so inputs made up only of empty doubles go straight to the built-in.
  return std::all_of(arrays.begin(), arrays.end(),
                     [&](qvArray const* array) { return cls && classOfArray(array) == cls; });
}

/// Once any operand has to be converted, so does every empty one that is not of the root.
QvArrayHolder concatenateAsRoot(char const* builtin, ArrayList inputs, std::size_t firstArray) {
  ArrayList const arrays = inputs.subspan(firstArray);
  qvClassID const dominantID = findDominantClassID(static_cast<int>(arrays.size()), arrays.data());
  ZELClass* const dominant = lookupClassByID(dominantID, /*load=*/false);
  ZELClass& root = requireRoot(dominant);
  bool converting = false;
  // Given an object of the root and [], nothing is converted and [] is merely relabelled. Adding
  // the operand 5 sets the flag, and then [] is converted too.
  for (std::size_t i = 0; i < arrays.size() && !converting; ++i) {
    prefetchArrayAhead(arrays, i);
    converting = !qvIsEmpty(arrays[i]) && !isOfClass(arrays[i], root);
  }

  // Owns the copies that `arguments` points to, so it must live until the built-in has returned.
  std::vector<QvArrayHolder> operands;
  operands.reserve(arrays.size());
  std::vector<qvArray const*> arguments(inputs.begin(), inputs.begin() + firstArray);
  for (std::size_t i = 0; i < arrays.size(); ++i) {
    prefetchArrayAhead(arrays, i);
    qvArray const* const array = arrays[i];
    QvArrayHolder const converted = converting && !isOfClass(array, root)
                                        ? convertForHeterogeneousArray(*dominant, array, root)
                                        : QvArrayHolder();
    operands.push_back(relabelledCopy(converted ? converted.get() : array, root));
    arguments.push_back(operands.back().get());
  }
  return withClassOfElements(callBuiltinFunction(builtin, arguments),
                             /*requireHeterogeneousHandles=*/false);
}

}  // namespace

QvArrayHolder hetConcatenate(char const* builtin, ArrayList inputs, std::size_t firstArray) {
  if (inputs.size() < firstArray) qvErrMsg(kQvTooFewInputs);
  ArrayList const arrays = withoutLeadingEmpties(inputs.subspan(firstArray));
  if (!areOfOneClass(arrays)) return concatenateAsRoot(builtin, inputs, firstArray);

  QvArrayHolder result = callBuiltinFunction(builtin, inputs);
  if (result) {
    // Arrays of one class can still hold mixed elements under that label, so the result is flagged
    // if any operand was.
    qvSetHeterogeneous(result.get(),
                       std::any_of(arrays.begin(), arrays.end(), qvIsHeterogeneousArray));
  }
  return result;
}

}  // namespace zelo
