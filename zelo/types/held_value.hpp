// A value that a property lends, held by its reader.

#pragma once

#include <exception>

#include <boost/core/noncopyable.hpp>

#include <zelo/core/data_type.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// A value lent by a property, held for a scope, so that code which runs meanwhile and writes the
/// property cannot free it. An array is held by one more reference to its header, which such a
/// write only gives back; any other value is copied.
class HeldValue : boost::noncopyable {
 public:
  HeldValue(ZELDataType const& type, ZELValue lent)
      : type_(type),
        isArray_(type.isVELKORArrayType()),
        value_(isArray_ ? ZELValue(qvAddReference(lent.as<qvArray*>())) : type.copy(lent)) {}
  ~HeldValue() {
    if (isArray_) {
      qvDestroyArray(value_.as<qvArray*>());
      return;
    }
    try {
      type_.destroy(value_);
    } catch (std::exception const&) {
      // Letting go of a value has nobody to tell.
    }
  }

  ZELValue value() const { return value_; }

 private:
  ZELDataType const& type_;
  bool const isArray_;
  ZELValue const value_;
};

}  // namespace zelo
