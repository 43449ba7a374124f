#pragma once

// Changing the links of tree objects on behalf of the language.
//
// The objects themselves link whatever they are told to. These operations keep them a forest: no
// object enters a tree while it has a parent, or twice; no tree becomes cyclic; and the objects of
// one tree are of one class or share a heterogeneous root.

#include <zelo/core/interface.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Makes `objects` children of `parent`, in their order, just before its child `before` or, if that
/// is null, at the end. A duplicate raises VELKOR:class:DuplicateObjects with `duplicateMessage`.
/// If any of the rules above is broken, none of the objects stays inserted.
void insertChildrenBefore(ZELClient const* client, qvArray const* objects,
                          ZELInterfacePtr const& parent, ZELInterfacePtr const& before,
                          Message duplicateMessage);

/// The parent of `object`. Raises VELKOR:class:RequireParentedObject.
ZELInterfacePtr requireParent(ZELInterface const& object);

}  // namespace zelo
