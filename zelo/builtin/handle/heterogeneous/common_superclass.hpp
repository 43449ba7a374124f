#pragma once

// The class of an array whose elements differ in class.
//
// Every class that derives from HeterogeneousHandle does so through one direct subclass of it, its
// root. Objects that share a root can share an array, whose class is then the most specific
// superclass that they have in common.

#include <span>
#include <string>
#include <vector>

#include <zelo/core/class.hpp>

namespace zelo {

inline constexpr auto& heterogeneousHandleClassID = knownName<"HeterogeneousHandle">;

/// The root of `cls`, which may be `cls` itself; null for null and for a class that has none.
/// Raises VELKOR:class:MultipleInheritanceFromHeterogeneousHandle if it has several.
ZELClass* findHeterogeneousRoot(ZELClass* cls);

/// Of the ancestors that all `classes`, at least one, share within HeterogeneousHandle's hierarchy,
/// the one that is nearest to the class farthest from it. Raises VELKOR:class:AmbiguousSuperclass
/// if there is none, or a tie.
ZELClass& findCommonSuperclass(std::span<ZELClass* const> classes);

/// The loaded class that an object array is labelled with; null for any other array.
ZELClass* classOfArray(qvArray const* array);
/// Labels the header `array`, whatever its elements are.
void labelArray(qvArray* array, ZELClass& cls);

/// Gives an object array the class of its live elements, or makes it a heterogeneous array of their
/// common superclass. With `requireHeterogeneousHandles`, a mix with classes outside that hierarchy
/// raises VELKOR:class:InvalidHeterogeneousArray rather than VELKOR:class:AmbiguousSuperclass.
void setObjectArrayClass(qvArray* array, bool requireHeterogeneousHandles);

/// A new column of `objects`, with the class that they give it; that is `otherwise` if all have
/// lost theirs. Raises VELKOR:class:InvalidHeterogeneousArray and VELKOR:class:AmbiguousSuperclass.
qvArray* createObjectColumn(std::vector<ZELInterfacePtr> objects, ZELNameID const& otherwise);

[[noreturn]] void raiseInvalidHeterogeneousArray();

/// Replaces `names` with the distinct classes of the live elements, in order of first appearance.
void collectElementClassNames(qvArray const* array, std::vector<std::string>& names);

}  // namespace zelo
