#pragma once

// What concatenation and assignment have in common.
//
// The host's built-in functions do the work on the elements, but they take only arrays of one
// class. So each operand is first converted, if it is foreign, and relabelled; afterwards the class
// of the result is set from the elements that it has turned out to have. Only copies are
// relabelled, never an array of the caller's.

#include <span>

#include <zelo/core/array_holder.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {

using ArrayList = std::span<qvArray const* const>;

/// Whether `array` is [], which stands for no operand at all.
inline bool isEmptyDouble(qvArray const* array) {
  return array->get_class_id() == kQvDouble && qvIsEmpty(array);
}

/// Whether `array` holds objects of `cls` or of a subclass. An array of ours is asked directly,
/// with the name that is interned already; the host would only hand the question back to us.
inline bool isOfClass(qvArray const* array, ZELClass const& cls) {
  return omIsZELO(array) ? omIsA(array, cls.getName()) : qvIsA(array, cls.getName().c_str());
}

/// findHeterogeneousRoot. Raises VELKOR:class:InvalidHeterogeneousArray if there is none.
ZELClass& requireRoot(ZELClass* cls);

/// A shared copy of an object array, or of an empty array, that passes for one of `cls`.
QvArrayHolder relabelledCopy(qvArray const* array, ZELClass& cls);

/// What the static method `convert` of `cls` makes of `value`. Raises unless that is one object of
/// the class `required` or of a subclass.
QvArrayHolder convertForHeterogeneousArray(ZELClass const& cls, qvArray const* value,
                                           ZELClass const& required);

/// The first of `nlhs` outputs of the host's own function of that name, whatever methods the inputs
/// have. None if there is no dispatcher.
QvArrayHolder callBuiltinFunction(char const* name, ArrayList inputs, int nlhs = 1);

/// The output of the function or method that a call of `name` with these inputs reaches. None if
/// there is no dispatcher.
QvArrayHolder callBoundFunction(char const* name, ArrayList inputs);

/// setObjectArrayClass on a result, if there is one.
QvArrayHolder withClassOfElements(QvArrayHolder result, bool requireHeterogeneousHandles);

}  // namespace zelo
