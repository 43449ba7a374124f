#pragma once

#include <zelo/core/interface.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Whether two objects are of one class and agree in all their stored properties. A handle is
/// always equal to itself, and never to another if either has dynamic properties.
/// Raises VELKOR:recursionLimit for objects that are nested too deeply.
bool areObjectsEqual(ZELInterfacePtr const& a, ZELInterfacePtr const& b, bool nansEqual);

/// The same for two arrays of ours, element by element.
bool areArraysEqual(qvArray const* a, qvArray const* b, bool nansEqual);

}  // namespace zelo
