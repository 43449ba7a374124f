#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include <zelo/classes/generic/dynamic_prop.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/types/reference_kinds.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

ZELTypeConversion& requireHostConversion(ZELDataTypePtr const& type) {
  ZELTypeConversion* const conversion = hostConversionOf(type);
  if (!conversion) raise(InvalidTypeMsgException(type.getID()));
  return *conversion;
}

QvArrayHolder scalarOf(ZELInterface* object) {
  return QvArrayHolder::persistent(omCreateZELOScalarFromInterface(object));
}

/// The first output of the call, or none. The method may replace or delete its own property, so
/// the call goes through a copy of the handle.
QvArrayHolder callAccessMethod(qvArray const* handle, int nlhs,
                               std::initializer_list<qvArray const*> inputs) {
  auto const method = QvArrayHolder::sharedCopyOf(handle);
  qvArray* output = nullptr;
  qvInvokeFunctionHandle(method.get(), nlhs, &output, static_cast<int>(inputs.size()),
                         inputs.begin());
  auto result = QvArrayHolder::persistent(output);
  if (result && result->get_class_id() == kQvNone) result.reset();
  return result;
}

}  // namespace

ZELGenericProp* ZELGenericProp::createNewDynamicProp(ZELString const& name, ZELNameID const& type,
                                                     ZELNameID const& typePackage) {
  return new ZELGenericDynamicPropI(name, type, typePackage);
}

ZELGenericDynamicPropI::ZELGenericDynamicPropI() : ZELGenericPropI("", {}) {
  setInitAllowed(false);
}

ZELGenericDynamicPropI::ZELGenericDynamicPropI(ZELString name, ZELNameID typeName,
                                               ZELNameID typePackage)
    : ZELGenericPropI(std::move(name), std::move(typeName), std::move(typePackage)) {
  setInitAllowed(false);
  if (ZELDataType const* const type = propertyType()->resolvedType(getName())) {
    dynamicValue_ = type->copyInternal(type->getDefaultValue());
  }
}

ZELGenericDynamicPropI::~ZELGenericDynamicPropI() {
  if (owningObject_ && !owningObject_->isBeingDestroyed()) {
    try {
      std::exchange(owningObject_, nullptr)->removeDynamicProperty(getName());
    } catch (std::exception const&) {
      // Only telling the listeners can fail, and by then the property has been removed.
    }
  }
  releaseAllValues();
}

// Both accessors need the type whether or not a method is called: a property whose type cannot
// be found reports that, rather than passing for one without a value.
ZELValue ZELGenericDynamicPropI::getValue(ZELInterface* object) {
  qvArray const* const getMethod = getGetMethod();
  resolvedType();
  if (!isCallable(getMethod)) return getStoredValue(object);

  std::weak_ptr const stillThere = propertyType();
  QvArrayHolder const output = callAccessMethod(getMethod, 1, {scalarOf(object).get()});
  if (stillThere.expired()) raiseInvalidHandle();

  ZELDataType const& type = resolvedType();
  ZELTypeConversion& conversion = requireHostConversion(getDataType());
  loans_.reserve(loans_.size() + 1);
  ZELValue const value = conversion.convertToInternal(output.get());
  loans_.push_back(value);
  if (type.isVELKORArrayType() && *value) zeloConvertArrayToInternalInPlace(value.as<qvArray*>());
  return value;
}

void ZELGenericDynamicPropI::releaseValue(ZELInterface*, ZELValue value) {
  auto const loan = std::ranges::find(loans_, *value, [](ZELValue lent) { return *lent; });
  if (loan == loans_.end()) return;
  loans_.erase(loan);
  propertyType()->heldType()->destroyInternal(value);
}

void ZELGenericDynamicPropI::setValue(ZELInterface* object, ZELValue value) {
  qvArray const* const setMethod = getSetMethod();
  resolvedType();
  if (!isCallable(setMethod)) return setStoredValue(object, value);

  auto const array = QvArrayHolder::persistent(
      requireHostConversion(getDataType()).convertToExternal(value).as<qvArray*>());
  callAccessMethod(setMethod, 0, {scalarOf(object).get(), array.get()});
}

void ZELGenericDynamicPropI::setStoredValue(ZELInterface*, ZELValue value) {
  ZELDataType const* const type = propertyType()->resolvedType(getName());
  if (!type) return;
  if (auto const old = std::exchange(dynamicValue_, type->copyInternal(value))) {
    type->destroyInternal(*old);
  }
}

void ZELGenericDynamicPropI::setTypeName(ZELNameID typeName) {
  if (typeName == getTypeName()) return;
  releaseAllValues();
  replaceType(std::move(typeName));
}

void ZELGenericDynamicPropI::releaseAllValues() noexcept {
  for (ZELValue const loan : std::exchange(loans_, {})) propertyType()->release(loan);
  if (auto const value = std::exchange(dynamicValue_, std::nullopt)) {
    propertyType()->release(*value);
  }
}

}  // namespace zelo
