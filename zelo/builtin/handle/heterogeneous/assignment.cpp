/*
 * Performs subsasgn for arrays of heterogeneous handles. hetAssign validates the index form and
 * the target, then splits the work by the length of the chain: one level is assigned directly,
 * while a longer chain may be taken apart so that the inner part is assigned first and then put
 * back. Where operands differ in class, they are copied and relabelled to one class before the
 * built-in sees them, and the class of the result is then set from its elements. The copies are
 * what keep the caller's arrays unchanged.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <zelo/builtin/handle/heterogeneous/assignment.hpp>
#include <zelo/builtin/handle/heterogeneous/common_superclass.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

enum class IndexKind { Parentheses, Braces, Dot };

/// The inputs of subsasgn.
struct Assignment {
  std::vector<qvArray const*> inputs() const {
    std::vector<qvArray const*> all{target, chain, value};
    all.insert(all.end(), furtherValues.begin(), furtherValues.end());
    return all;
  }

  /// The same, with another target and first value.
  Assignment with(qvArray const* newTarget, qvArray const* newValue) const {
    return {newTarget, chain, newValue, furtherValues, nlhs};
  }

  // All arrays here are borrowed, so any QvArrayHolder behind them must outlive the Assignment.
  qvArray const* target;
  /// A struct array with the fields "type" and "subs", and an element for each level.
  qvArray const* chain;
  qvArray const* value;
  ArrayList furtherValues = {};
  int nlhs = 1;
};

IndexKind kindOfFirstLevel(qvArray const* chain) {
  qvArray const* const type = qvGetField_730(chain, 0, "type");
  // A missing or non-text type becomes "", which matches no form and ends in the error below.
  std::string const text = type && qvIsChar(type) ? qvArrayToStdString(type) : "";
  if (text == "()") return IndexKind::Parentheses;
  if (text == "{}") return IndexKind::Braces;
  if (text == ".") return IndexKind::Dot;
  raiseMessageError("VELKOR:class:InvalidIndexForm", Message::ERR_ZELO_HETARRAY_INVALID_INDEX);
}

/// A chain of the levels from `begin` up to `end`.
QvArrayHolder levelsOf(qvArray const* chain, std::size_t begin, std::size_t end) {
  char const* const fields[] = {"type", "subs"};
  // The new chain is numbered from 0: with begin 1 and end 3 it has two elements, and level 1 of
  // the old chain becomes element 0.
  QvArrayHolder levels(qvCreateStructMatrix_730(1, end - begin, std::size(fields), fields));
  for (std::size_t level = begin; level < end; ++level) {
    for (char const* const field : fields) {
      qvSetField_730(levels.get(), level - begin, field,
                     qvCreateSharedDataCopy(qvGetField_730(chain, level, field)));
    }
  }
  return levels;
}

bool isHeterogeneousHandle(qvArray const* array) {
  return qvIsA(array, heterogeneousHandleClassID().c_str());
}

bool holdSameObjects(qvArray const* a, qvArray const* b) {
  auto const first = objectElements(a);
  auto const second = objectElements(b);
  // The four-iterator form also compares lengths, so arrays of different size count as different
  // rather than being read past the end.
  return std::equal(first.begin(), first.end(), second.begin(), second.end());
}

QvArrayHolder assignByBuiltin(Assignment const& assignment) {
  return callBuiltinFunction("subsasgn", assignment.inputs(), assignment.nlhs);
}

QvArrayHolder assignByMethod(Assignment const& assignment) {
  return callBoundFunction("subsasgn", assignment.inputs());
}

QvArrayHolder assignAndSetArrayClass(Assignment const& assignment) {
  return withClassOfElements(assignByBuiltin(assignment), /*requireHeterogeneousHandles=*/true);
}

/// Takes the part that the first level selects, assigns into that, and puts it back if it has come
/// to hold other objects.
QvArrayHolder assignThroughFirstLevel(Assignment const& assignment, IndexKind kind) {
  // For x(2).p = 5 the first level is (2) and the rest is .p. The part x(2) is fetched, .p is
  // assigned into it, and x(2) is written back only if it then holds other objects.
  QvArrayHolder const firstLevel = levelsOf(assignment.chain, 0, 1);
  qvArray const* const reference[] = {assignment.target, firstLevel.get()};
  QvArrayHolder const part = callBuiltinFunction("subsref", reference);
  // A part that is no heterogeneous handle array needs no special care, so the built-in performs
  // the whole assignment from the original inputs.
  if (!isHeterogeneousHandle(part.get())) return assignByBuiltin(assignment);

  QvArrayHolder const rest = levelsOf(assignment.chain, 1, qvGetNumberOfElements(assignment.chain));
  Assignment const intoPart{part.get(), rest.get(), assignment.value, assignment.furtherValues};
  QvArrayHolder const newPart =
      kind == IndexKind::Dot ? assignByMethod(intoPart) : assignAndSetArrayClass(intoPart);

  // Handles are references: setting a property changes the object itself and leaves the array with
  // the same elements. Writing the part back would then be a needless second assignment. A null
  // result is treated the same way.
  if (!newPart || holdSameObjects(part.get(), newPart.get())) {
    return QvArrayHolder(qvCreateSharedDataCopy(assignment.target));
  }
  // The further values were used up by the inner assignment, so only the new part is passed here.
  return assignByMethod({assignment.target, firstLevel.get(), newPart.get()});
}

// An empty double has no object class to grow from, so it is replaced by an empty array with the
// class and heterogeneous flag of the value. A value that is no object array goes to the built-in
// unchanged.
QvArrayHolder assignIntoEmpty(Assignment const& assignment) {
  ZELClass const* const cls = classOfArray(assignment.value);
  if (!cls) return assignByBuiltin(assignment);

  QvArrayHolder const target(omCreateZELOEmpty(cls->getName()));
  qvSetHeterogeneous(target.get(), qvIsHeterogeneousArray(assignment.value));
  return assignAndSetArrayClass(assignment.with(target.get(), assignment.value));
}

/// The class under which two arrays of one root can meet.
ZELClass& meetingClass(Assignment const& assignment, ZELClass& target, ZELClass& value) {
  // The order decides the result. If one class derives from the other, the more general one is
  // taken without a search. An empty value brings no elements, so it leaves the target's class
  // alone instead of risking an ambiguity error.
  if (value.isSubclass(target.getName())) return target;
  if (target.isSubclass(value.getName())) return value;
  if (qvIsEmpty(assignment.value)) return target;
  ZELClass* const both[] = {&target, &value};
  return findCommonSuperclass(both);
}

/// `target(index) = value`, where the value is no object of the root's family.
QvArrayHolder assignConverted(Assignment const& assignment, ZELClass& targetClass,
                              ZELClass const& root) {
  QvArrayHolder const value = convertForHeterogeneousArray(targetClass, assignment.value, root);
  // The converted value may be of another class in the family, so it is labelled like the target
  // for the built-in.
  QvArrayHolder const relabelled = relabelledCopy(value.get(), targetClass);
  return assignAndSetArrayClass(assignment.with(assignment.target, relabelled.get()));
}

/// `target(index) = value`.
QvArrayHolder assignElements(Assignment const& assignment) {
  if (isEmptyDouble(assignment.target)) return assignIntoEmpty(assignment);

  ZELClass* const targetClass = classOfArray(assignment.target);
  ZELClass* const valueClass = classOfArray(assignment.value);
  // An empty double as value is a deletion, as in x(2) = [], and needs no common class.
  if (valueClass == targetClass || isEmptyDouble(assignment.value)) {
    return assignAndSetArrayClass(assignment);
  }
  // Only a value from outside the array's class needs the root, to show that it belongs. So an
  // array that mixes two roots, which has none, still loses elements and takes its own objects.
  bool const ofTargetClass =
      valueClass && targetClass && valueClass->isSubclass(targetClass->getName());
  if (!ofTargetClass) {
    ZELClass& root = requireRoot(targetClass);
    if (!valueClass || !valueClass->isSubclass(root.getName())) {
      return assignConverted(assignment, *targetClass, root);
    }
  }

  // valueClass is not null here: being of the target's class requires it, and the branch above
  // sends a null one to conversion.
  ZELClass& common = meetingClass(assignment, *targetClass, *valueClass);
  QvArrayHolder const target = relabelledCopy(assignment.target, common);
  QvArrayHolder const value = relabelledCopy(assignment.value, common);
  // The target now carries a more general label than its elements had. With target class A, value
  // class B and common superclass R, it is labelled R while it still holds objects of A, so it
  // must be flagged as mixed.
  if (&common != targetClass) qvSetHeterogeneous(target.get(), true);
  return assignAndSetArrayClass(assignment.with(target.get(), value.get()));
}

}  // namespace

QvArrayHolder hetAssign(ArrayList inputs, int nlhs) {
  if (inputs.size() < 3) qvErrMsg(kQvTooFewInputs);
  // An nlhs of 0, a call that asks for no output, counts as 1. With exactly three inputs the
  // further values are empty.
  Assignment const assignment{inputs[0], inputs[1], inputs[2], inputs.subspan(3),
                              std::max(nlhs, 1)};

  // Evaluated before the target is checked, so a bad index form is reported first.
  IndexKind const kind = kindOfFirstLevel(assignment.chain);
  if (!isHeterogeneousHandle(assignment.target) && !isEmptyDouble(assignment.target)) {
    raiseMessageError("VELKOR:class:InvalidHeterogeneousObject",
                      Message::ERR_ZELO_HETARRAY_INVALID_OBJECT);
  }
  if (kind == IndexKind::Braces) {
    raiseMessageError("VELKOR:class:CellIndex", Message::ERR_ZELO_HETARRAY_CELL_INDEX);
  }

  if (qvIsScalar(assignment.chain)) {
    return kind == IndexKind::Dot ? assignByBuiltin(assignment) : assignElements(assignment);
  }
  // After a dot, the property may hold a mixed array whatever the target is. With parentheses, a
  // part can only be mixed if the target is.
  bool const partMayBeMixed = kind == IndexKind::Dot || qvIsHeterogeneousArray(assignment.target);
  return partMayBeMixed ? assignThroughFirstLevel(assignment, kind) : assignByBuiltin(assignment);
}

}  // namespace zelo
