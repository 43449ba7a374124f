#pragma once

#include <cstddef>

#include <zelo/core/fwd.hpp>

namespace zelo {

/// Makes an object of the class, without a reference and without native data.
/// Raises VELKOR:class:OutOfMemory.
using InstanceFactory = ZELInterface* (*)(ZELClass*);

/// The factory for objects that carry just the words that their class needs: the links of
/// `connectivity`, and one word for each of `dataClassCount` classes with native data. Null for an
/// unknown connectivity.
InstanceFactory selectInstanceFactory(ZELConnectivity connectivity, std::size_t dataClassCount,
                                      bool isHandle);

/// The factory of handles with tree links and one word of data, as meta-objects are. It does not
/// look at the class, which may be half built.
ZELInterface* createSingleDataTreeNode(ZELClass* cls);

}  // namespace zelo
