// Reading and writing properties through the host's arrays. An object array reaches the properties
// of one of its elements; a class metadata array reaches Constant properties and enumeration
// members.

#pragma once

#include <cstddef>

#include <zelo/core/fwd.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// A new array with the value. Raises VELKOR:class:InvalidHandle, VELKOR:class:InvalidProperty,
/// VELKOR:class:GetProhibited and VELKOR:class:InvalidStaticProperty.
qvArray* getArrayProperty(qvArray const* array, std::size_t index, ZELNameID const& name,
                          ZELClient const* client);

/// Changes the object in place, so an array of value objects must not be shared. `value` stays the
/// caller's. Raises as above, and whatever the property's type has against the value.
void setArrayProperty(qvArray* array, std::size_t index, ZELNameID const& name,
                      qvArray const* value, ZELClient const* client);

/// The property `name` of the class of `client`, if objects of `cls` are also of that class and it
/// defines one that is not abstract; else null. Every road by which code reaches a property by name
/// asks this first, so that a class reaches its private property even where a subclass has one of
/// the same name.
ZELInterfacePtr findClientsOwnProperty(ZELClass& cls, ZELNameID const& name,
                                       ZELClient const* client);

/// A new property metadata array; null if `name` is no property or enumeration member.
/// Raises VELKOR:class:AmbiguousProperty.
qvArray* lookupPropertyMetaData(qvArray const* array, char const* name);

}  // namespace zelo
