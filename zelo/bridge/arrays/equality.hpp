#pragma once

#include <zelo/classes/upcalls.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Whether two arrays of ours have one size, and objects that are of one class and agree in all
/// their stored properties. A handle is always equal to itself, and never to another if either has
/// dynamic properties. Objects nested to any depth are compared on a native stack of one size.
bool areArraysEqual(qvArray const* a, qvArray const* b, bool nansEqual);

}  // namespace zelo
