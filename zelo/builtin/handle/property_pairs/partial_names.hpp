#pragma once

// A property name that a program gives as text may be abbreviated, or differ in case, if the class
// allows it. A subclass of PartialPropNameFilter may settle an ambiguous abbreviation itself.

#include <zelo/bridge/arrays/property_access.hpp>
#include <zelo/core/class.hpp>

namespace zelo {

/// What `name` designates to `caller` on `object` of `cls` (lookUpProperty); no property if there
/// is none. An ambiguous name goes to the class's filter, and raises VELKOR:class:AmbiguousProperty
/// if that does not settle it.
PropertyLookup findClassProperty(ZELInterfacePtr const& object, ZELClass* cls,
                                 ZELClient const* caller, char const* name);

/// The same without the filter and without user errors: an ambiguous name designates nothing.
PropertyLookup findClassPropertyQuietly(ZELInterfacePtr const& object, ZELClass* cls,
                                        ZELClient const* caller, char const* name);

/// findClassProperty, never null: raises VELKOR:class:PropertyNotFound.
ZELInterfacePtr findSetGetProperty(ZELInterfacePtr const& object, ZELClass* cls,
                                   ZELClient const* caller, char const* name);

[[noreturn]] void raisePropertyNotFound(char const* name, char const* className);

}  // namespace zelo
