#pragma once

// The expressions of a class file: defaults, enumeration arguments and attribute values.

#include <zelo/core/array_holder.hpp>
#include <zelo/core/data_type.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/core/type_capabilities.hpp>
#include <zelo/types/errors.hpp>

class Mfh_VELKOR_fn;

namespace zelo {

/// The value of `text` in the class file `context`, which may be null. It is persistent, and all
/// that the evaluation leaves behind. Empty for a null text, and while the host has installed no
/// evaluator. Errors of the expression pass on.
QvArrayHolder evaluateDefaultExpression(char const* text, Mfh_VELKOR_fn* context);

/// Lends `use` the value of `type` that `array`, which may be null, stands for. Raises what the
/// conversion or the type has against it.
template <class Use>
void withValidValue(qvArray* array, ZELDataType const& type, ZELTypeConversion const& conversion,
                    Use use) {
  ZELValue const value = conversion.convertToInternal(array);
  ScopeExit const release([&] { type.destroy(value); });
  requireValidValue(type, value);
  use(value);
}

}  // namespace zelo
