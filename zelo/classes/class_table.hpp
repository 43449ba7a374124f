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

namespace detail {
/// Only class_table.cpp changes it.
extern std::uint64_t globalClassTableChanges;
}  // namespace detail

/// Moves with each change of the global class table. While it stands, a global class that was
/// found there is still there under the same name: a class leaves its table before it is discarded,
/// defined anew or freed.
inline std::uint64_t globalClassTableChanges() { return detail::globalClassTableChanges; }

/// Whether the last lookup of `name` found a global class and the table is as it was then. If so,
/// lookupClassByName(name) answers that class again for as long as globalClassTableChanges()
/// stands.
bool isKeptGlobalClass(ZELNameID const& name);

/// A global class's name kept between calls without holding it, for callers that would otherwise
/// intern the same text each time. It is good from when the name was found in the global class
/// table, as long as that table does not change, since the table holds the name meanwhile.
class KeptClassName {
 public:
  /// The name kept, or the null name when it may have left the table.
  ZELNameID get() const;
  /// Keeps `name` if the last lookup of it found a global class and the table is as it was then;
  /// else keeps nothing.
  void keep(ZELNameID const& name);

 private:
  std::int64_t name_ = 0;
  std::uint64_t tableChanges_ = 0;
};

/// ZELClassI::discard of the class of that name, if there is one.
void discardClass(ZELNameID const& name);

/// The meta.class objects of the global classes as they are now, in no set order. One that is
/// destroyed meanwhile is still yielded.
ZELIterator getGlobalClasses();

}  // namespace zelo
