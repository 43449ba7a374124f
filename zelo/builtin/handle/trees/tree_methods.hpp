#pragma once

#include <zelo/core/class.hpp>

namespace zelo {

/// Adds the five link getters of TreeTraversable, as abstract methods.
void addTreeTraversableMethods(ZELClass& cls);

/// Adds the methods of a tree node. Those that change links have `changeAccess`, and if that is
/// protected their names begin with "ptd".
void addTreeNodeMethods(ZELClass& cls, MemberAccess changeAccess);

}  // namespace zelo
