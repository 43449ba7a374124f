// The host's own functions on plain arrays and object arrays.

#pragma once

#include <span>

#include <zelo/host/qv.hpp>

namespace standin {

/// A built-in function. It never changes its inputs (though it may change the handle objects in
/// them), and its outputs are temporaries.
struct Builtin {
  char const* name;
  qvGateway function;
  /// The classes for which it is implemented, one by one; none when it serves all arguments.
  std::span<qvClassID const> classes;
};

std::span<Builtin const> builtins();

/// `array.name`, for a scalar struct, a scalar object or a class array. On an object or a class, a
/// name that is no property calls the method of that name without arguments. The result is a new
/// temporary, or null when a method gave no output.
qvArray* getMember(qvArray const* array, char const* name);

/// `array.name = value`, in place: `array` is unshared first, so its copies keep their value. Its
/// header must have no further holders.
void setMember(qvArray* array, char const* name, qvArray const* value);

}  // namespace standin
