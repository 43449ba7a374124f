/*
 * Applies one property name, and the values given with it, to object after object. Reading and
 * writing both start with resolvePartialPropertyName, which looks in a cache by class before it
 * searches and keeps its result in resolvedProperty_. For a write, convert then checks access,
 * turns the argument into the property's type and validates it. It keeps the converted value for
 * the next object. A pair therefore has state that each call changes, and references and values
 * obtained from it hold only until the next call.
 */
#include <utility>

#include <zelo/builtin/handle/property_pairs/partial_names.hpp>
#include <zelo/builtin/handle/property_pairs/prop_value_pair.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/objects/property_access.hpp>
#include <zelo/types/errors.hpp>
#include <zelo/types/reference_kinds.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

constexpr std::uint32_t kCacheBuckets = 51;

/// Code that has run since the property was found may have deleted it, or its object.
ZELPropInfo& infoOf(ZELInterface const* property) {
  ZELPropInfo* const info = zeliToProp(property);
  if (!info) raiseInvalidHandle();
  return *info;
}

void checkMaySet(ZELClient const* caller, ZELInterface const& object, ZELInterface const* property,
                 ZELNameID const& nameAsWritten) {
  ZELClass* const definingClass = zeliClassOfMember(property);
  // A property that reports no class of its own is judged, and named in the error, by the class of
  // the object that has it. If the object has no class either, the handle is no longer valid.
  ZELClass const* const owner = definingClass ? definingClass : object.getClass();
  if (!owner) raiseInvalidHandle();
  if (!isPropertyAccessGranted(caller, definingClass, owner, infoOf(property),
                               CheckSuperclassSetAccess())) {
    raiseSetProhibited(nameAsWritten.c_str(), owner->getName().c_str());
  }
}

}  // namespace

PropValuePair::PropValuePair(ZELNameID name)
    : name_(std::move(name)), propertyCache_(kCacheBuckets) {}

ZELInterfacePtr PropValuePair::findProperty(ZELInterfacePtr const& object, ZELClient const* caller,
                                            bool raiseErrors) {
  ZELClass* const cls = object->getClass();
  if (!cls) return {};
  ZELNameID const className = cls->getName();
  // The class's property of the exact name wins over a dynamic one; anything else that the class
  // answers holds for every object without a dynamic property of the name.
  if (ClassAnswer const* const cached = propertyCache_.find(className)) {
    // A cached null is an answer too: it spares another search of a class without the property. It
    // does not count for an object that has a dynamic property of the name, and the full lookup
    // then runs.
    if (cached->forEveryObject || !object->getDynamicProperty(name_)) return cached->property;
  }

  PropertyLookup found = raiseErrors ? findClassProperty(object, cls, caller, name_.c_str())
                                     : findClassPropertyQuietly(object, cls, caller, name_.c_str());
  // A dynamic property belongs to a single object. Under the class name it would be handed to
  // every later object of that class. The entry is copied here, before the property is moved out
  // below.
  if (!found.dynamic) propertyCache_.put(className, {found.property, found.forEveryObject});
  return std::move(found.property);
}

// The reference is to the member, so resolving the name for another object changes what it refers
// to.
ZELInterfacePtr const& PropValuePair::resolvePartialPropertyName(ZELInterfacePtr const& object,
                                                                 ZELClient const* caller,
                                                                 bool raiseErrors) {
  // The earlier result goes before the lookup, which may raise; otherwise resolvedProperty() would
  // still show the property of the preceding object.
  resolvedProperty_.release();
  resolvedProperty_ = findProperty(object, caller, raiseErrors);
  if (!resolvedProperty_ && raiseErrors) {
    ZELClass const* const cls = object->getClass();
    raiseInvalidProperty(name_.c_str(), cls ? cls->getName().c_str() : "");
  }
  return resolvedProperty_;
}

ZELValue PropValuePair::getCurrentValue(ZELInterfacePtr const& object, ZELClient const* caller) {
  return object->getPropertyValue(caller, resolvePartialPropertyName(object, caller, true));
}

qvArray* PropValuePair::getCurrentValueArray(ZELInterfacePtr const& object,
                                             ZELClient const* caller) {
  ZELInterfacePtr const& property = resolvePartialPropertyName(object, caller, true);
  // The loan lasts to the end of the function, so the value stays available while it is converted,
  // and is given back even if the conversion raises.
  PropertyLoan const loan(caller, object, property);
  ZELTypeConversion const* const conversion = hostConversionOf(infoOf(property).getDataType());
  QvArrayHolder array(conversion ? conversion->convertToExternal(loan.value()).as<qvArray*>()
                                 : nullptr);
  // A type without a host conversion, or a conversion that yields nothing, reads as [].
  if (!array) return qvCreateDoubleMatrix_730(0, 0);
  // The receiver may keep the array, and then holds its objects from outside.
  zeloConvertArrayToExternalInPlace(array.get());
  return array.release();
}

ZELValue ConvertingPropValuePair::convert(qvArray const* value, ZELInterfacePtr const& object,
                                          ZELClient const* caller, bool checkSetAccess) {
  ZELInterfacePtr const& property = resolvePartialPropertyName(object, caller, true);
  // Access depends on the object's class, so it is checked for each object, before a kept value
  // may be returned.
  if (checkSetAccess) checkMaySet(caller, *object, property, name());

  ZELDataTypePtr type = infoOf(property).getDataType();
  // Setting one value in 100 objects whose property has the same type converts it once; another
  // type converts it anew. The value is compared by address, which suffices while the call's
  // arrays are borrowed. A null value equals the initial convertedFrom_, but the type test fails
  // until a conversion has been kept.
  if (value == convertedFrom_ && !type.isNULL() && type.get() == converted_.getType().get()) {
    return converted_;
  }
  ZELTypeConversion const* const conversion = hostConversionOf(type);
  if (!conversion) {
    raiseMessageError("VELKOR:class:MissingType", Message::ERR_ZELO_MISSING_TYPE,
                      infoOf(property).getName());
  }
  QvArrayHolder const empty(value ? nullptr : qvCreateDoubleMatrix_730(0, 0));
  converted_.setValueAndType(conversion->convertToInternal(value ? value : empty.get()), type);
  convertedFrom_ = value;
  // The conversion checks only what it must to convert; the type checks the rest, as for a dot.
  // A refused value is not kept, which would let the next object take it unchecked.
  ScopeExit forget([&] { converted_.setValueAndType({}, {}); });
  // If this raises, `forget` clears the type. convertedFrom_ still matches for the next object,
  // but the type no longer does, so the value is converted and checked again.
  requireValidValue(*type, converted_);
  forget.dismiss();
  return converted_;
}

ZELValue MultiPropValuePair::getValue(std::size_t index, ZELInterfacePtr const& object,
                                      ZELClient const* caller, bool checkSetAccess) {
  // With three values and five objects, indexes 0 to 2 convert their own value, and 3 and 4 reuse
  // what index 2 left behind.
  if (index < values_.size()) return convert(values_[index], object, caller, checkSetAccess);
  // Resolved even though no value is converted, so that resolvedProperty() belongs to this object
  // and a missing property still raises.
  resolvePartialPropertyName(object, caller, true);
  return lastConverted();
}

}  // namespace zelo
