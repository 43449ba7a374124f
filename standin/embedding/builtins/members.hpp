// What a dot does to an object or a class.

#pragma once

#include <standin/embedding/builtins/functions.hpp>

namespace standin::builtin {

/// The metadata array of a property or enumeration member; null when `name` is neither.
ArrayPtr findProperty(qvArray const* array, char const* name);

/// `array.name(arguments...)`. Raises the object system's error when there is no such method.
void callMember(qvArray const* array, char const* name, int nlhs, qvArray** plhs, Inputs arguments);

}  // namespace standin::builtin
