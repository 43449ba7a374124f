// Between the values of properties and the host's arrays.

#pragma once

#include <exception>

#include <boost/core/noncopyable.hpp>

#include <zelo/core/array_holder.hpp>
#include <zelo/core/data_type.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/prop_info.hpp>
#include <zelo/core/type_capabilities.hpp>
#include <zelo/types/reference_kinds.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {

/// Raises VELKOR:class:InvalidType for a type whose values the host cannot hold.
inline ZELTypeConversion const& requireHostConversion(ZELDataTypePtr const& type) {
  ZELTypeConversion const* const conversion = hostConversionOf(type);
  if (!conversion) raise(InvalidTypeMsgException(type.getID()));
  return *conversion;
}

/// A new array for the host, with external references. `value` stays the caller's.
inline QvArrayHolder toHostArray(ZELTypeConversion const& conversion, ZELValue value) {
  QvArrayHolder array(conversion.convertToExternal(value).as<qvArray*>());
  zeloConvertArrayToExternalInPlace(array.get());
  return array;
}
inline QvArrayHolder toHostArray(ZELDataTypePtr const& type, ZELValue value) {
  return toHostArray(requireHostConversion(type), value);
}

/// A value as its info gives it, without events, and on loan for a scope. `object` is null for a
/// Constant property.
class StoredValueLoan : boost::noncopyable {
 public:
  StoredValueLoan(ZELPropInfo& property, ZELInterface* object)
      : property_(property), object_(object), value_(property.getValue(object)) {}
  ~StoredValueLoan() {
    try {
      property_.releaseValue(object_, value_);
    } catch (std::exception const&) {
      // The value has served its purpose, and a destructor has nobody to tell.
    }
  }

  ZELValue value() const { return value_; }

 private:
  ZELPropInfo& property_;
  ZELInterface* object_;
  ZELValue value_;
};

/// Whether each object has a value of its own for the property.
inline bool isStoredInObject(ZELPropInfo const& property) {
  return !property.isDependent() && !property.isStatic() && !property.isAbstract();
}

}  // namespace zelo
