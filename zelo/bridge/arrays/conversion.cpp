#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/arrays/conversion.hpp>
#include <zelo/bridge/arrays/host_values.hpp>
#include <zelo/bridge/arrays/property_access.hpp>
#include <zelo/bridge/calls/method_call.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/bridge/user_errors.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/host/drosk/object_system.hpp>
#include <zelo/host/sendra.hpp>
#include <zelo/objects/property_access.hpp>

namespace zelo {
namespace {

/// A persistent array with the value, whoever may see it; none if reading it raises a user error.
QvArrayHolder readForStruct(ZELInterface* object, ZELInterface* property) {
  return unlessUserError(QvArrayHolder(), [&] {
    LanguageCallGuard const guard;
    ZELDataTypePtr const type = zeliToProp(property)->getDataType();
    PropertyLoan const loan(object, property);
    return QvArrayHolder::persistent(toHostArray(type, loan.value()).release());
  });
}

void addField(qvArray* structure, ZELInterface* object, ZELInterface* property) {
  ZELPropInfo const* const info = zeliToProp(property);
  if (!info || info->isAbstract()) return;
  // A copy: a get method may delete a dynamic property.
  ZELString const name = info->getName();
  // A superclass may have a private property of the same name, and the object a dynamic one: the
  // field holds the one that the name means to the code that asks.
  if (qvGetFieldNumber(structure, name) >= 0) {
    ZELClass* const cls = object->getClass();
    if (!cls || !isMeantByItsName(*cls, object, property, getCallingClient())) return;
  }
  QvArrayHolder value = readForStruct(object, property);
  if (!value) return;
  int const field = qvAddField(structure, name);
  QvArrayHolder const namesake(qvGetFieldByNumber_730(structure, 0, field));
  qvSetFieldByNumber_730(structure, 0, field, value.release());
}

qvArray* convertToStruct(qvArray const* array) {
  if (!svIsFeatureEnabled(kStructConversionFeature)) return nullptr;
  issueMessageWarning("VELKOR:structOnObject", Message::WARN_ZELO_STRUCT_USE);

  ZELInterfacePtr const object = omGetFirstElementInterface(array);
  if (!omGetArrayClass(array, false) || !object) return nullptr;
  if (object->isHandle() && object->isDestroyed()) raiseInvalidHandle();
  // The element's own class: in a heterogeneous array it defines what the array's class leaves
  // abstract, and has properties of its own.
  ZELClass* const cls = object->getClass();
  if (!cls) raiseInvalidHandle();

  auto const structure = QvArrayHolder::persistent(qvCreateStructMatrix_730(1, 1, 0, nullptr));
  auto visitor = makeVisitor<ZELInterface*>(
      [&](ZELInterface* property) { addField(structure.get(), object, property); });
  cls->visitProperties(&visitor);
  for (ZELInterfacePtr const& property : collect(object->getDynamicProperties())) {
    visitor.visit(property);
  }
  return qvCreateSharedDataCopy(structure.get());
}

/// What `converter` makes of `array`; none if it fails.
QvArrayHolder callConverter(qvArray const* converter, qvArray const* array) {
  if (isOpaqueMetaDataArray(array)) return {};
  return unlessUserError(QvArrayHolder(), [&] {
    ErrorModeGuard const quiet(kQvErrorModeOff);
    LanguageCallGuard guard;
    qvArray* result = nullptr;
    invokeOpaqueMethod(converter, false, array, 1, &result, 0, nullptr, getCallingClient());
    return QvArrayHolder(guard.keep(result));
  });
}

qvArray* convertToClass(qvArray const* array, char const* className) {
  QvArrayHolder const converter(findMethodForArray(array, className));
  if (!converter) {
    return qvIsA(array, className) ? getBuiltinClassDataCopy(array, className) : nullptr;
  }
  QvArrayHolder result = callConverter(converter.get(), array);
  return qvIsA(result.get(), className) ? result.release() : nullptr;
}

}  // namespace

qvArray* omCreateConvertedCopy(qvArray const* array, qvClassID target) {
  if (target == kQvCell) return nullptr;
  if (target == kQvStruct) return convertToStruct(array);
  if (target < kQvObject) return convertToClass(array, qvArrayClassIDName(target));
  Mobject_system* const objectSystem = droGetObjectSystem();
  return objectSystem ? convertToClass(array, objectSystem->getClassName(target)) : nullptr;
}

}  // namespace zelo
