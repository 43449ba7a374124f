// Reading and writing properties through the host's arrays. An object array reaches the properties
// of one of its elements; a class metadata array reaches Constant properties and enumeration
// members.

#pragma once

#include <cstddef>

#include <zelo/core/fwd.hpp>
#include <zelo/core/interface.hpp>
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

/// getArrayProperty of element 0 (or of the class that `array` stands for), where `property` is a
/// metadata array from lookupPropertyMetaData: the property that the lookup chose, which the
/// record tells from any other of its name.
qvArray* getArrayPropertyByMetaData(qvArray const* array, qvArray const* property,
                                    ZELClient const* client);

/// setArrayProperty in the same way.
void setArrayPropertyByMetaData(qvArray* array, qvArray const* property, qvArray const* value,
                                ZELClient const* client);

/// What a property name means to the code that asks.
struct PropertyLookup {
  ZELInterfacePtr property;  ///< The meta-property; null if the name means none.
  ZELNameID name;            ///< The property's full name.
  bool ambiguous = false;    ///< The name abbreviates several names, and so means none.
  /// A class answered by the exact name, before the object's dynamic properties were asked: the
  /// answer is the same for every object of the class, whatever dynamic properties it has.
  bool forEveryObject = false;
  bool dynamic = false;  ///< The property is the object's own.
};

/// What `name` means to code of `client` on `object` of class `cls`, exactly as for the host's
/// `object.name`: every road by which code reaches a property by name asks this. The client's own
/// class comes first, so that a class reaches its private property by its name even where a
/// subclass or the object has one of the same name, and by an abbreviation even where a subclass
/// has; then the class and the object's dynamic properties; then abbreviations. So an exact name,
/// a dynamic property's too, wins over any abbreviation. `object` may be null, for an array of
/// several objects, whose dynamic properties do not count. Raises only if `cls` cannot be
/// finalised.
PropertyLookup lookUpProperty(ZELClass& cls, ZELInterface const* object, char const* name,
                              ZELClient const* client);

/// Whether `property`, of `object` or of `cls`, is the one of its name that code of `client` means
/// by the name (lookUpProperty): of several properties of one name, a struct has room for one.
bool isMeantByItsName(ZELClass& cls, ZELInterface const* object, ZELInterface const* property,
                      ZELClient const* client);

/// A new property metadata array; null if `name` is no property or enumeration member.
/// Raises VELKOR:class:AmbiguousProperty.
qvArray* lookupPropertyMetaData(qvArray const* array, char const* name);

}  // namespace zelo
