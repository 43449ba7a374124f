// The end of a tree.
//
// Descendants are destroyed in rounds: first all leaves from left to right, then the nodes that
// this has made leaves, and so on. One scan finds the first round and each round names the next,
// so a deep tree costs no more than a wide one. Listeners and delete methods may change the tree
// meanwhile; a node that they have moved away is spared, and what they add is found by a new scan.

#include <cstdint>
#include <utility>
#include <vector>

#include <zelo/objects/object.hpp>

namespace zelo {
namespace {

using Link = ZELInterfaceI::Link;

/// How often any object has lost its parent.
std::uint64_t unlinkCount = 0;

std::vector<ZELInterfacePtr> leavesBelow(ZELInterfaceI const& root) {
  std::vector<ZELInterfacePtr> leaves;
  ZELInterfaceI* node = root.link(Link::FirstChild);
  while (node) {
    while (ZELInterfaceI* const child = node->link(Link::FirstChild)) node = child;
    leaves.emplace_back(node);
    while (node && node != &root && !node->link(Link::NextSibling)) node = node->link(Link::Parent);
    node = node && node != &root ? node->link(Link::NextSibling) : nullptr;
  }
  return leaves;
}

}  // namespace

void ZELInterfaceI::noteParentChange(ZELInterfaceI& child, ZELInterface* parent) noexcept {
  // A get method may read the links, through getChildren or getParent.
  noteStateChange();
  if (parent) {
    // The parent refers to one more child.
    asObject(parent)->noteChange();
    return child.onLinked();
  }
  child.onUnlinked();
  ++unlinkCount;
}

void ZELInterfaceI::destroyDescendants(ZELClient const* client) {
  std::vector<ZELInterfacePtr> round;
  std::uint64_t expectedUnlinkCount = 0;
  while (link(Link::FirstChild)) {
    if (round.empty()) {
      round = leavesBelow(*this);
      expectedUnlinkCount = unlinkCount;
    }
    for (ZELInterfacePtr& entry : std::exchange(round, {})) {
      ZELInterfacePtr const leaf = std::move(entry);
      ZELInterfaceI& node = *asObject(leaf);
      bool const undisturbed = unlinkCount == expectedUnlinkCount;
      if (node.link(Link::FirstChild) || !(undisturbed || node.isAtOrBelow(*this))) continue;

      ZELInterfacePtr parent = node.getParent();
      node.destroy(client);
      // A node whose class refuses is taken out all the same.
      if (node.hasParent()) node.link(Link::Parent)->disconnectChild(leaf);
      if (undisturbed) ++expectedUnlinkCount;
      if (parent && parent != this && !asObject(parent)->link(Link::FirstChild)) {
        round.push_back(std::move(parent));
      }
    }
  }
}

void ZELInterfaceI::cutLinks() {
  if (ZELInterfaceI* const parent = link(Link::Parent)) parent->unlinkChild(*this);
  while (ZELInterfacePtr const child = getFirstChild()) unlinkChild(*asObject(child));
}

}  // namespace zelo
