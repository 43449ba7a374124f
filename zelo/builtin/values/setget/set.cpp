/*
 * Answers `set` and `setdisp`: either tells which values properties may take, or assigns names and
 * values to objects. SetMI::run picks the path from the number and kind of the inputs. Questions
 * go through tellWhatCanBeSet, which insists on a single object, and assignments through assign,
 * which works on the whole array. The struct that set(h) returns is also what SetDispMI::describe
 * hands over for printing, so the two agree.
 */
#include <string>
#include <vector>

#include <zelo/builtin/handle/property_pairs/partial_names.hpp>
#include <zelo/builtin/handle/property_pairs/prop_value_pair.hpp>
#include <zelo/builtin/values/errors.hpp>
#include <zelo/builtin/values/setget/setget.hpp>
#include <zelo/builtin/values/shown_properties.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/objects/property_access.hpp>

namespace zelo {
namespace {

/// A column of the values that the property's type allows; 0-by-0 if they cannot be listed.
QvArrayHolder makePossibleValuesCell(ZELInterface const* property) {
  ZELDataTypePtr const type = requireDataType(property);
  // Not the same as a finite list that happens to be empty, which gives a 0-by-1 cell below.
  if (!type->isPossibleValuesFinite()) return QvArrayHolder(qvCreateCellMatrix_730(0, 0));

  // All values are converted first, since their number sets the rows of the cell. Each holder owns
  // its array until release() passes it to the cell.
  std::vector<QvArrayHolder> values;
  for (ZELValue const value : type->getPossibleValues()) {
    values.push_back(toHostArray(value, type, property));
  }
  QvArrayHolder cell(qvCreateCellMatrix_730(values.size(), 1));
  for (std::size_t i = 0; i < values.size(); ++i) qvSetCell_730(cell.get(), i, values[i].release());
  return cell;
}

/// The possible values of each property that `caller` may set in the first object.
QvArrayHolder makeSettablePropertiesStruct(qvArray const* objects, ZELClient const* caller) {
  ZELInterfacePtr const object = requireLiveElement(objects, 0);
  std::vector<ZELInterfacePtr> const properties =
      SetVisitor(caller, requireArrayClass(objects)).visitDynamicProperties(*object).take();
  QvArrayHolder result = createPropertyStruct(1, properties);
  // createPropertyStruct makes the fields in the order of `properties`, so i numbers both.
  for (int i = 0; i < std::ssize(properties); ++i) {
    qvSetFieldByNumber_730(result.get(), 0, i, makePossibleValuesCell(properties[i]).release());
  }
  return result;
}

// Unlike the struct of set(h), which leaves out what the caller may not set, a question about one
// name raises an error for it.
QvArrayHolder getPropertySetValues(qvArray const* objects, ZELClient const* caller,
                                   char const* name) {
  ZELInterfacePtr const object = requireLiveElement(objects, 0);
  ZELInterfacePtr const property =
      findSetGetProperty(object, &requireArrayClass(objects), caller, name);
  ZELClass const& cls = requireArrayClass(objects);  // Anew, since a name filter may have run.
  ZELPropInfo const* const info = zeliToProp(property);
  if (!info) raisePropertyNotFound(name, cls.getName().c_str());
  if (!isPropertyAccessGranted(caller, zeliClassOfMember(property), &cls, *info,
                               CheckSuperclassSetAccess())) {
    raiseSetProhibited(name, cls.getUnqualifiedName());
  }
  return makePossibleValuesCell(property);
}

void tellWhatCanBeSet(MethodCall const& call) {
  qvArray const* const objects = call.prhs[0];
  if (!qvIsScalar(objects)) {
    raiseMessageError("VELKOR:class:ScalarObjectRequired", Message::ERR_ZELO_SCALAR_OBJECT_REQUIRED,
                      "set");
  }
  if (call.nrhs > 1) {
    std::string const name = qvArrayToStdString(call.prhs[1]);
    call.setResult(getPropertySetValues(objects, call.caller, name.c_str()).release());
  } else if (*call.nlhs > 0) {
    call.setResult(makeSettablePropertiesStruct(objects, call.caller).release());
  } else {
    // Only for its errors: a missing or deleted object is reported before the call by class name.
    requireLiveElement(objects, 0);
    callMethodOfClass(qvGetClassName(objects), "setdisp", call);
  }
}

/// Object by object and pair by pair. What was stored before an error stays stored.
void assign(MethodCall const& call) {
  qvArray const* const objects = call.prhs[0];
  std::size_t const count = qvGetNumberOfElements(objects);
  std::vector<PropValuePairPtr> const pairs =
      parsePropValuePairs(call.inputs().subspan(1), count, /*checkValueRows=*/true);
  if (pairs.empty()) raiseInvalidArgumentPVP();
  // Every name is tested before the first value is stored, so a name refused here leaves all
  // objects unchanged.
  for (PropValuePairPtr const& pair : pairs) {
    checkHeterogeneousProperty(objects, pair->name().c_str());
  }

  // For two objects and the pairs A and B the order is 1.A, 1.B, 2.A, 2.B; an error at 2.A leaves
  // the first object fully assigned.
  for (std::size_t i = 0; i < count; ++i) {
    ZELInterfacePtr const object = requireLiveElement(objects, i);
    for (PropValuePairPtr const& pair : pairs) {
      // The access test happens in getValue, so it has to come before the unchecked store.
      ZELValue const value = pair->getValue(i, object, call.caller, /*checkSetAccess=*/true);
      setPropertyValueUnchecked(*object, pair->resolvedProperty(), value);
    }
  }
  *call.nlhs = 0;
}

}  // namespace

void SetMI::run(MethodCall const& call) {
  if (call.nrhs < 1) qvErrMsg(kQvTooFewInputs);
  // No objects give [] whatever else was passed, so names and values are not even looked at.
  if (qvIsEmpty(call.prhs[0])) return call.setResult(qvCreateDoubleMatrix_730(0, 0));
  if (call.nrhs == 1) return tellWhatCanBeSet(call);
  if (call.nrhs > 2) return assign(call);

  // With just two inputs, text asks about that property, while a struct or an object carries the
  // pairs to assign. Anything else, such as a cell, is refused.
  switch (classOfArgument(call.prhs[1])) {
    case kQvChar:
      return tellWhatCanBeSet(call);
    case kQvStruct:
    case kQvObject:
      return assign(call);
    default:
      raiseInvalidArgumentType("set");
  }
}

QvArrayHolder SetDispMI::describe(qvArray const* objects, ZELClient const* caller) const {
  return makeSettablePropertiesStruct(objects, caller);
}

}  // namespace zelo
