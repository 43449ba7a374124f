#pragma once

// An object is invalid from the moment its end begins (isBeingDestroyed), yet its
// ObjectBeingDestroyed listeners and its delete methods still read and write it. Then it leaves its
// class, just before its native data go, and from there on every road takes it as deleted: the
// code that releasing those data runs finds nothing of them.

#include <zelo/core/interface.hpp>

namespace zelo {

/// Whether `object` is deleted to whoever reaches it now, also while its end goes on.
inline bool hasLeftItsClass(ZELInterface const& object) { return object.getClass() == nullptr; }

}  // namespace zelo
