#pragma once

// From a name to a class. Classes outside every package are kept in one process-wide table; the
// others are in the tables of their packages.

#include <cstdint>

#include <zelo/classes/class_object.hpp>
#include <zelo/core/interface.hpp>
#include <zelo/core/iterator.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

/// The meta.class object of the class of that full name, which stays its table's; null if there is
/// none. A missing class is asked of the dispatcher's native modules and of its package's sources.
/// Only with `load` is its class-definition file looked for too. Their errors pass through.
ZELInterface* lookupClassInterfaceByName(ZELNameID const& name, bool load);
/// The same, as the class object. It is not finalised by this.
ZELClassI* lookupClassByName(ZELNameID const& name, bool load);

/// The class if it is defined already, else null. These two load nothing at all.
ZELClassI* findDefinedClass(ZELNameID const& name);
inline bool classExists(ZELNameID const& name) { return findDefinedClass(name) != nullptr; }

/// A count that rises whenever a global class enters or leaves the global table.
std::uint64_t globalClassTableChanges();
/// Whether the last lookup of `name` found a global class and the global table has not changed
/// since. While globalClassTableChanges() stays as it is, the table then holds the name.
bool isKnownGlobalClassName(ZELNameID const& name);

/// ZELClassI::discard of the class of that name, if there is one.
void discardClass(ZELNameID const& name);

/// The meta.class objects of the global classes as they are now, in no set order. One that is
/// destroyed meanwhile is still yielded.
ZELIterator getGlobalClasses();

}  // namespace zelo
