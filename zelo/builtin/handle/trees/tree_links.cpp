#include <span>

#include <zelo/builtin/handle/arguments.hpp>
#include <zelo/builtin/handle/heterogeneous/common_superclass.hpp>
#include <zelo/builtin/handle/trees/tree_links.hpp>

namespace zelo {
namespace {

[[noreturn]] void raiseRequireParentedObject() {
  raiseMessageError("VELKOR:class:RequireParentedObject",
                    Message::ERR_ZELO_TREENODE_REQUIRE_PARENTED_OBJECT);
}

/// A parent whose deletion has begun has already let go of its children, and would not again.
void requireParentAlive(ZELInterface const& parent) {
  if (parent.isBeingDestroyed()) raiseInvalidHandle();
}

/// `object` has no parent, so the only place that it can have in the tree of `parent` is the root.
void checkNotRootOf(ZELInterfacePtr const& parent, ZELInterface const* object) {
  // Adding a leaf to a deep tree, which is how trees get deep, needs no walk.
  if (object != parent && !object->getFirstChild()) return;
  for (ZELInterfacePtr ancestor = parent; ancestor; ancestor = ancestor->getParent()) {
    if (ancestor == object) {
      raiseMessageError("VELKOR:class:NoCyclicTrees", Message::ERR_ZELO_TREENODE_CYCLIC_TREE);
    }
  }
}

/// The parent stands for its whole tree, every object of which has passed this test.
void checkClassFits(ZELInterface const& parent, ZELInterface const& object) {
  if (object.getClass() == parent.getClass()) return;
  ZELClass const* const treeRoot = findHeterogeneousRoot(parent.getClass());
  ZELClass const* const objectRoot = findHeterogeneousRoot(object.getClass());
  if (!treeRoot || treeRoot != objectRoot) {
    raiseMessageError("VELKOR:class:InvalidHeterogeneousTree",
                      Message::ERR_ZELO_TREENODE_INVALID_HETEROGENEOUS_TREE);
  }
}

void checkNewTreeMembers(std::span<ZELInterfacePtr const> objects, ZELInterfacePtr const& parent) {
  for (ZELInterface* const object : objects) {
    if (requireLiveObject(object)->getParent()) {
      raiseMessageError("VELKOR:class:ObjectAlreadyParented",
                        Message::ERR_ZELO_TREENODE_OBJECT_ALREADY_PARENTED);
    }
    checkNotRootOf(parent, object);
    checkClassFits(*parent, *object);
  }
}

/// Listeners run between two insertions, and may have moved or deleted anything.
void checkStillInsertable(ZELInterface* object, ZELInterfacePtr const& parent,
                          ZELInterface const* before, Message duplicateMessage) {
  requireParentAlive(*parent);
  if (requireLiveObject(object)->getParent()) {
    raiseMessageError("VELKOR:class:DuplicateObjects", duplicateMessage);
  }
  if (before && before->getParent() != parent) raiseRequireParentedObject();
  checkNotRootOf(parent, object);
}

void removeThoseStillUnder(ZELClient const* client, ZELInterfacePtr const& parent,
                           std::span<ZELInterfacePtr const> objects) {
  for (ZELInterface* const object : objects) {
    if (object->getParent() == parent) parent->removeChild(client, object);
  }
}

}  // namespace

void insertChildrenBefore(ZELClient const* client, qvArray const* objects,
                          ZELInterfacePtr const& parent, ZELInterfacePtr const& before,
                          Message duplicateMessage) {
  auto const children = objectElements(objects);
  requireParentAlive(*parent);
  checkNewTreeMembers(children, parent);

  for (std::size_t i = 0; i < children.size(); ++i) {
    try {
      checkStillInsertable(children[i], parent, before, duplicateMessage);
    } catch (...) {
      removeThoseStillUnder(client, parent, children.first(i));
      throw;
    }
    parent->insertChildBefore(client, children[i].get(), before);
  }
}

ZELInterfacePtr requireParent(ZELInterface const& object) {
  ZELInterfacePtr parent = object.getParent();
  if (!parent) raiseRequireParentedObject();
  return parent;
}

}  // namespace zelo
