#pragma once

// Every class K has four array types: "K", "K scalar", "K vector" and "K matrix".

#include <zelo/core/name_id.hpp>

namespace zelo {

/// Adds the types of the class of that full name to its package, or to the global types. Does
/// nothing if the name is a type already. For a class outside every package, raises
/// VELKOR:class:TypeRedefined if one of the other three is, and keeps those added before it.
ZELO_API void zeloAddClassType(char const* className);

/// Removes those of the four that stand for the class. It loads nothing.
void removeClassDataTypes(ZELNameID const& className) noexcept;

}  // namespace zelo
