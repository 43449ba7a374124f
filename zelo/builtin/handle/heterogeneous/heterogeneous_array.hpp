#pragma once

#include <zelo/core/export.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Gives an object array the class of its live elements or, if they differ, makes it a
/// heterogeneous array of their most specific common superclass.
/// Raises VELKOR:class:InvalidHeterogeneousArray and VELKOR:class:AmbiguousSuperclass.
ZELO_API void omSetClassOfHeterogeneousArray(qvArray* array);

/// Whether `name` designates a property of the array's own class, by that class's rules for
/// abbreviations and case. Raises VELKOR:class:AmbiguousProperty.
ZELO_API bool omIsPropertyOfHeterogeneousArrayClass(qvArray const* array, char const* name);

}  // namespace zelo
