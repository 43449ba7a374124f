// The walks over linked objects. They climb by the plain parent links, and go down and sideways by
// the effective ones. Each step is taken from the links as they are then, so a walk must reckon
// with a node that has left the tree since it was reached: its climb ends at a null parent.

#include <zelo/core/iterator.hpp>

namespace zelo {
namespace {

/// Reads one node ahead.
class TreeCursor : public EnumerationUtil<ZELInterface*> {
 public:
  explicit TreeCursor(ZELInterface* start) : next_(start) {}

  bool hasMoreElements() final { return !next_.isNULL(); }

  ZELInterface* nextElement() final {
    // The node handed out last may die with this reference, and unlink others as it does.
    current_ = std::move(next_);
    if (current_) next_ = successorOf(current_);
    return current_;
  }

 private:
  virtual ZELInterfacePtr successorOf(ZELInterfacePtr const& node) = 0;

  ZELInterfacePtr current_;
  ZELInterfacePtr next_;
};

/// Follows one kind of link.
class ChainIterator final : public TreeCursor {
 public:
  using Link = ZELInterfacePtr (ZELInterface::*)(bool) const;

  ChainIterator(ZELInterface* start, Link link) : TreeCursor(start), link_(link) {}

 private:
  ZELInterfacePtr successorOf(ZELInterfacePtr const& node) override {
    return (node->*link_)(false);
  }

  Link link_;
};

/// The first node after the subtree of `node`, below `stop`. `level` falls with each climb.
ZELInterfacePtr nodeAfterSubtree(ZELInterfacePtr node, ZELInterface const* stop, int& level) {
  for (; node && node != stop; node = node->getParent(), --level) {
    if (ZELInterfacePtr sibling = node->getEffectiveNextSibling(false)) return sibling;
  }
  return {};
}

class DepthFirstIterator final : public TreeCursor {
 public:
  explicit DepthFirstIterator(ZELInterface* start) : TreeCursor(start), stop_(start->getParent()) {}

 private:
  ZELInterfacePtr successorOf(ZELInterfacePtr const& node) override {
    if (ZELInterfacePtr child = node->getEffectiveFirstChild(false)) return child;
    int level = 0;
    return nodeAfterSubtree(node, stop_, level);
  }

  ZELInterfacePtr stop_;
};

class BreadthFirstIterator final : public TreeCursor {
 public:
  explicit BreadthFirstIterator(ZELInterface* start)
      : TreeCursor(start), stop_(start->getParent()), origin_(start) {}

 private:
  ZELInterfacePtr successorOf(ZELInterfacePtr const& node) override {
    if (ZELInterfacePtr next = nextAtSameDepth(node)) return next;
    ++level_;
    return firstAtLevel(origin_, 0);
  }

  ZELInterfacePtr nextAtSameDepth(ZELInterfacePtr const& node) const {
    int level = level_;
    ZELInterfacePtr after = nodeAfterSubtree(node, stop_, level);
    return firstAtLevel(std::move(after), level);
  }

  /// The first node of the current level in pre-order from `node`, which is at `level`.
  ZELInterfacePtr firstAtLevel(ZELInterfacePtr node, int level) const {
    while (node && level < level_) {
      if (ZELInterfacePtr child = node->getEffectiveFirstChild(false)) {
        node = std::move(child);
        ++level;
      } else {
        node = nodeAfterSubtree(node, stop_, level);
      }
    }
    return node;
  }

  ZELInterfacePtr stop_;
  ZELInterfacePtr origin_;
  int level_ = 0;  ///< Of the node handed out last; the origin is at 0.
};

EnumerationUtil<ZELInterface*>* makeTreeCursor(ZELInterface* start, IteratorType type,
                                               IteratorDirection direction) {
  bool const forward = direction == IteratorDirection::Forward;
  switch (type) {
    case IteratorType::DepthFirst:
      return new DepthFirstIterator(start);
    case IteratorType::DepthOnly:
      return new ChainIterator(start, forward ? &ZELInterface::getEffectiveFirstChild
                                              : &ZELInterface::getEffectiveParent);
    case IteratorType::BreadthFirst:
      return new BreadthFirstIterator(start);
    case IteratorType::BreadthOnly:
      return new ChainIterator(start, forward ? &ZELInterface::getEffectiveNextSibling
                                              : &ZELInterface::getEffectivePrevSibling);
  }
  return nullptr;
}

}  // namespace

ZELIterator::ZELIterator(ZELInterface* start, IteratorType type, IteratorDirection direction)
    : ZELIterator(start ? makeTreeCursor(start, type, direction) : nullptr) {}

ZELIterator childrenOf(ZELInterface const* parent) {
  return parent ? ZELIterator(parent->getFirstChild(), IteratorType::BreadthOnly) : ZELIterator();
}

ZELIterator enumerate(std::vector<ZELInterfacePtr> objects) {
  if (objects.empty()) return {};
  return ZELIterator(new VectorEnum<ZELInterface*, ZELInterfacePtr>(std::move(objects)));
}

std::vector<ZELInterfacePtr> collect(ZELIterator const& iterator) {
  std::vector<ZELInterfacePtr> objects;
  while (iterator.hasMoreElements()) objects.push_back(iterator.nextElement());
  return objects;
}

}  // namespace zelo
