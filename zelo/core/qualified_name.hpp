#pragma once

#include <zelo/core/name_id.hpp>

namespace zelo {

/// A dotted name, split at its last dot. A part without text is the null name.
struct QualifiedName {
  ZELNameID package;
  ZELNameID unqualified;
};

/// "a.b.K" gives "a.b" and "K"; "K" gives no package; null gives neither.
QualifiedName splitQualifiedName(char const* name);

/// What stands before the last dot of `name`; the null name if there is nothing.
ZELNameID extractPackageName(char const* name);

/// Whether `name` leaves a class no name of its own, since nothing follows its last dot ("p.") or
/// there is no name. No lookup could find such a class.
bool namesNoClass(char const* name);

/// "package.name", or the one of the two that is not empty.
ZELNameID qualifyName(ZELNameID const& package, char const* name);

}  // namespace zelo
