#pragma once

// Every class K has four array types: "K", "K scalar", "K vector" and "K matrix".

#include <zelo/core/name_id.hpp>

namespace zelo {

/// Adds the types of the class of that full name to its package or, where that cannot be found, to
/// the global types under the name after the last dot. Does nothing if the name is a type already,
/// or the class has its types.
/// Among the global types, raises VELKOR:class:TypeRedefined if a name is taken, and keeps those
/// added before it.
ZELO_API void zeloAddClassType(char const* className);

/// Removes those of the four that stand for the class, wherever they went. It loads nothing.
void removeClassDataTypes(ZELNameID const& className) noexcept;

}  // namespace zelo
