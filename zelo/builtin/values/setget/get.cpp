#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <zelo/bridge/arrays/property_access.hpp>
#include <zelo/bridge/member_visibility.hpp>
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

QvArrayHolder emptyMatrix() { return QvArrayHolder(qvCreateDoubleMatrix_730(0, 0)); }

bool isText(qvArray const* argument) { return classOfArgument(argument) == kQvChar; }

bool isAbstract(ZELInterface const* property) {
  ZELPropInfo const* const info = zeliToProp(property);
  return info && info->isAbstract();
}

/// Reads what one name stands for in each of the objects.
class NamedProperty {
 public:
  NamedProperty(qvArray const* objects, ZELClient const* caller, std::string name)
      : objects_(objects), caller_(caller), name_(std::move(name)) {
    ZELClass& cls = requireArrayClass(objects);
    className_ = cls.getName();
    // What the name means by itself holds for every element; an abbreviation may yet mean an
    // element's dynamic property.
    PropertyLookup found = lookUpProperty(cls, nullptr, name_.c_str(), caller);
    if (!found.property || found.name.view() != name_) return;
    ZELInterfacePtr exact = std::move(found.property);
    checkAccess(exact, className_, className_.c_str());
    // Each element of a heterogeneous array has its own definition of an abstract property of
    // the array's class.
    if (zeliToProp(exact)->isAbstract()) {
      ownClasses_ = true;
    } else {
      exact_ = std::move(exact);
    }
  }

  QvArrayHolder read(std::size_t index) const {
    ZELInterfacePtr const object = requireLiveElement(objects_, index);
    if (exact_) return readPropertyAsArray(object, exact_);

    // A dynamic property, an abbreviation or the element's own definition of an abstract
    // property, which each object may see in its own way.
    ZELClass* const cls = ownClasses_ ? object->getClass() : &requireArrayClass(objects_);
    if (!cls) raiseInvalidHandle();
    ZELInterfacePtr const property = findSetGetProperty(object, cls, caller_, name_.c_str());
    checkAccess(property, ownClasses_ ? cls->getName() : className_,
                refusingClassName(zeliClassOfMember(property)));
    return readPropertyAsArray(object, property);
  }

 private:
  /// A refusal names `refusingClass`.
  void checkAccess(ZELInterface* property, ZELNameID const& className,
                   char const* refusingClass) const {
    if (!zeliToProp(property)) raisePropertyNotFound(name_.c_str(), className.c_str());
    if (!isPropertyGettableByClient(caller_, className, property, /*visibleOnly=*/false)) {
      raiseGetProhibited(name_.c_str(), refusingClass);
    }
  }

  qvArray const* objects_;
  ZELClient const* caller_;
  std::string name_;
  ZELNameID className_;
  ZELInterfacePtr exact_;    ///< The class's property of just that name, if it has one.
  bool ownClasses_ = false;  ///< Whether each element's class is asked for the name.
};

/// Fills a column of `cell`, which has a row for each object.
void fillPropertyValues(qvArray* cell, std::size_t column, NamedProperty const& property) {
  std::size_t const rows = qvGetM(cell);
  for (std::size_t i = 0; i < rows; ++i) {
    qvSetCell_730(cell, column * rows + i, property.read(i).release());
  }
}

QvArrayHolder getOneProperty(qvArray const* objects, ZELClient const* caller, qvArray const* name) {
  if (qvIsEmpty(objects)) return emptyMatrix();
  checkHeterogeneousProperty(objects, qvArrayToStdString(name).c_str());
  NamedProperty const property(objects, caller, qvArrayToStdString(name));
  if (qvIsScalar(objects)) return property.read(0);

  QvArrayHolder cell(qvCreateCellMatrix_730(qvGetNumberOfElements(objects), 1));
  fillPropertyValues(cell.get(), 0, property);
  return cell;
}

QvArrayHolder getProperties(qvArray const* objects, ZELClient const* caller, qvArray const* names) {
  std::size_t const count = qvGetNumberOfElements(names);
  for (std::size_t j = 0; j < count; ++j) {
    qvArray const* const name = qvGetCell_730(names, j);
    if (isText(name)) checkHeterogeneousProperty(objects, qvArrayToStdString(name).c_str());
  }

  QvArrayHolder cell(qvCreateCellMatrix_730(qvGetNumberOfElements(objects), count));
  for (std::size_t j = 0; j < count; ++j) {
    qvArray const* const name = qvGetCell_730(names, j);
    if (!isText(name)) {
      raiseMessageError("VELKOR:class:RequireCellStrings", Message::ERR_ZELO_REQUIRE_CELL_STRINGS);
    }
    fillPropertyValues(cell.get(), j, NamedProperty(objects, caller, qvArrayToStdString(name)));
  }
  return cell;
}

/// Only a single object can show its dynamic properties: the elements of a struct array all have
/// the same fields.
std::vector<ZELInterfacePtr> gettableProperties(qvArray const* objects, ZELClient const* caller) {
  GetVisitor visitor(caller, requireArrayClass(objects), qvIsHeterogeneousArray(objects));
  if (qvIsScalar(objects)) visitor.visitDynamicProperties(*requireLiveElement(objects, 0));
  return visitor.take();
}

/// A column of structs, one for each object; [] for no objects.
QvArrayHolder makeGettablePropertiesStruct(qvArray const* objects, ZELClient const* caller) {
  if (qvIsEmpty(objects)) return emptyMatrix();
  std::size_t const count = qvGetNumberOfElements(objects);
  std::vector<ZELInterfacePtr> const properties = gettableProperties(objects, caller);
  QvArrayHolder result = createPropertyStruct(count, properties);
  for (int field = 0; field < std::ssize(properties); ++field) {
    ZELInterface* const property = properties[field];
    // A heterogeneous array's elements each define what its class leaves abstract.
    std::optional<NamedProperty> ownDefinitions;
    if (isAbstract(property)) ownDefinitions.emplace(objects, caller, nameOfProperty(property));
    for (std::size_t i = 0; i < count; ++i) {
      QvArrayHolder value = ownDefinitions
                                ? ownDefinitions->read(i)
                                : readPropertyAsArray(requireLiveElement(objects, i), property);
      qvSetFieldByNumber_730(result.get(), i, field, value.release());
    }
  }
  return result;
}

QvArrayHolder getValues(MethodCall const& call) {
  qvArray const* const objects = call.prhs[0];
  if (call.nrhs == 1) return makeGettablePropertiesStruct(objects, call.caller);
  switch (classOfArgument(call.prhs[1])) {
    case kQvChar:
      return getOneProperty(objects, call.caller, call.prhs[1]);
    case kQvCell:
      return getProperties(objects, call.caller, call.prhs[1]);
    default:
      raiseInvalidArgumentType("get");
  }
}

}  // namespace

void GetMI::run(MethodCall const& call) {
  if (*call.nlhs > 1) qvErrMsg(kQvTooManyOutputs);
  if (call.nrhs > 2) qvErrMsg(kQvTooManyInputs);
  if (call.nrhs < 1) qvErrMsg(kQvTooFewInputs);
  if (call.nrhs > 1 || *call.nlhs > 0) return call.setResult(getValues(call).release());

  if (qvGetNumberOfElements(call.prhs[0]) > 1) {
    raiseMessageError("VELKOR:class:get:ScalarRequired", Message::ERR_ZELO_GET_REQUIRE_SCALAR);
  }
  callMethodOfClass(qvGetClassName(call.prhs[0]), "getdisp", call);
}

QvArrayHolder GetDispMI::describe(qvArray const* objects, ZELClient const* caller) const {
  return makeGettablePropertiesStruct(objects, caller);
}

}  // namespace zelo
