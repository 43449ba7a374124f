#pragma once

#include <zelo/core/type_capabilities.hpp>

namespace zelo {

/// A type whose values, taken from a base type, have names. They cross to the host as their names,
/// and an unknown name raises VELKOR:class:InvalidEnum.
class ZELO_API TypedEnumStringType : public ZELDataType, public EnumerationType {
 public:
  /// Registers a new global type without values, and returns it; it stays the repository's.
  /// `description` may be null. Raises VELKOR:class:TypeRedefined.
  static TypedEnumStringType* createInstance(ZELDataTypePtr const& base, char const* name,
                                             char const* description);

  /// Takes `value` over. A name that is added twice stands for the later value.
  virtual void addValue(ZELValue value, char const* name) = 0;
};

}  // namespace zelo
