#include <zelo/core/class.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/objects/links.hpp>

namespace zelo {
namespace {

[[noreturn]] void refuseConnection() { raise(EConnectionRefusedByParent()); }

}  // namespace

// Every object

ZELInterfaceI* ZELInterfaceI::effective(Link which) const {
  ZELInterfaceI* node = link(which);
  while (node && !node->isEffectiveNode()) node = node->link(which);
  return node;
}

bool ZELInterfaceI::hasConnectAccess(ZELClient const* client) const {
  return !class_ || doesClientHaveAccess(client, class_->getName(), class_->getConnectAccess());
}

bool ZELInterfaceI::canAdopt(ZELInterfaceI const& child) const {
  if (!child.link(Link::FirstChild)) return &child != this;
  return !isAtOrBelow(child);
}

bool ZELInterfaceI::isAtOrBelow(ZELInterfaceI const& root) const {
  ZELInterfaceI const* node = this;
  while (node && node != &root) node = node->link(Link::Parent);
  return node != nullptr;
}

void ZELInterfaceI::addChild(ZELClient const*, ZELInterfacePtr const&) { refuseConnection(); }

void ZELInterfaceI::insertChildAfter(ZELClient const*, ZELInterfacePtr const&,
                                     ZELInterfacePtr const&) {
  refuseConnection();
}

void ZELInterfaceI::insertChildBefore(ZELClient const*, ZELInterfacePtr const&,
                                      ZELInterfacePtr const&) {
  refuseConnection();
}

void ZELInterfaceI::removeChild(ZELClient const*, ZELInterfacePtr const&) { raise(ENotChild()); }

void ZELInterfaceI::disconnectChild(ZELInterfacePtr const&) { raise(ENotChild()); }

// Lists

ZELInterfaceI* ZELInterfaceIL::link(Link which) const {
  if (which == Link::Parent) return parent_;
  return which == Link::FirstChild || which == Link::LastChild ? child_ : nullptr;
}

void ZELInterfaceIL::setParent(ZELInterface* parent) {
  parent_ = asObject(parent);
  noteOwnParentLink(parent_ != nullptr);
  noteParentChange(*this, parent);
}

void ZELInterfaceIL::addChild(ZELClient const* client, ZELInterfacePtr const& child) {
  if (!hasConnectAccess(client) || !child || child == child_) return;
  ZELInterfaceI& node = *asObject(child);
  if (node.connectivityKind() == ZELConnectivity::None || !canAdopt(node)) refuseConnection();

  ZELInterfacePtr const held(&node);
  ZELInterfacePtr const formerParent = node.getParent();
  ZELInterfacePtr const self(formerParent ? this : nullptr);
  if (formerParent) {
    asObject(formerParent)->disconnectChild(held);
    // A listener of that parent may have changed anything.
    if (node.hasParent() || !canAdopt(node)) refuseConnection();
  }
  // Held until the links are whole again: without a parent it may well be garbage.
  ZELInterfacePtr const formerChild(child_);
  if (child_) unlinkChild(*child_);
  child_ = &node;
  node.setParent(this);
}

void ZELInterfaceIL::removeChild(ZELClient const* client, ZELInterfacePtr const& child) {
  if (hasConnectAccess(client)) disconnectChild(child);
}

void ZELInterfaceIL::disconnectChild(ZELInterfacePtr const& child) {
  if (!child || child != child_) return;
  ZELInterfacePtr const held(child_);
  unlinkChild(*child_);
}

void ZELInterfaceIL::unlinkChild(ZELInterfaceI& child) {
  child_ = nullptr;
  child.setParent(nullptr);
}

// Leaves and trees

ZELInterfaceI* ZELInterfaceITL::link(Link which) const {
  if (which == Link::Parent) return parent_;
  if (which == Link::PrevSibling) return previous_;
  return which == Link::NextSibling ? next_ : nullptr;
}

void ZELInterfaceITL::setParent(ZELInterface* parent) {
  parent_ = asObject(parent);
  noteOwnParentLink(parent_ != nullptr);
  noteParentChange(*this, parent);
}

ZELInterfaceI* ZELInterfaceIT::link(Link which) const {
  if (which == Link::FirstChild) return firstChild_;
  return which == Link::LastChild ? lastChild_ : ZELInterfaceITL::link(which);
}

void ZELInterfaceIT::addChild(ZELClient const* client, ZELInterfacePtr const& child) {
  if (child != lastChild_) insert(client, asObject(child), lastChild_);
}

void ZELInterfaceIT::insertChildAfter(ZELClient const* client, ZELInterfacePtr const& child,
                                      ZELInterfacePtr const& after) {
  insert(client, asObject(child), asObject(after));
}

void ZELInterfaceIT::insertChildBefore(ZELClient const* client, ZELInterfacePtr const& child,
                                       ZELInterfacePtr const& before) {
  if (before && !isParentOf(asObject(before))) refuseConnection();
  ZELInterfaceI* after = before ? asObject(before)->link(Link::PrevSibling) : lastChild_;
  // A child that is in its place already stays there; "after itself" would mean the end.
  if (after && after == child) after = after->link(Link::PrevSibling);
  insert(client, asObject(child), after);
}

void ZELInterfaceIT::insert(ZELClient const* client, ZELInterfaceI* child, ZELInterfaceI* after) {
  if (!hasConnectAccess(client)) refuseConnection();
  if (!child) return;
  bool const hasSiblingLinks = child->connectivityKind() == ZELConnectivity::Tree ||
                               child->connectivityKind() == ZELConnectivity::Custom;
  if (!hasSiblingLinks || !canAdopt(*child)) refuseConnection();
  if (after && after != child && !isParentOf(after)) refuseConnection();

  ZELInterfacePtr const held(child);
  ZELInterfaceI const* const formerParent = child->link(Link::Parent);
  if (formerParent && formerParent != this) return takeFromOtherParent(*child, after);

  if (formerParent) unlinkChild(*child);
  linkChild(*child, after == child ? lastChild_ : after);
  if (!formerParent) fireObjectChildAdded(child);
}

void ZELInterfaceIT::takeFromOtherParent(ZELInterfaceI& child, ZELInterfaceI* after) {
  ZELInterfacePtr const self(this);
  ZELInterfacePtr const anchor(after);
  ZELInterfacePtr const formerParent = child.getParent();
  asObject(formerParent)->disconnectChild(&child);

  // A listener of that parent may have changed anything.
  if (child.hasParent() || !canAdopt(child)) refuseConnection();
  linkChild(child, after && !isParentOf(after) ? lastChild_ : after);
  fireObjectChildAdded(&child);
}

void ZELInterfaceIT::join(ZELInterfaceI* left, ZELInterfaceI* right) {
  if (left) {
    left->setNextSibling(right);
  } else {
    firstChild_ = right;
  }
  if (right) {
    right->setPrevSibling(left);
  } else {
    lastChild_ = left;
  }
}

void ZELInterfaceIT::linkChild(ZELInterfaceI& child, ZELInterfaceI* after) {
  ZELInterfaceI* const next = after ? after->link(Link::NextSibling) : firstChild_;
  child.setParent(this);
  join(after, &child);
  join(&child, next);
}

void ZELInterfaceIT::unlinkChild(ZELInterfaceI& child) {
  join(child.link(Link::PrevSibling), child.link(Link::NextSibling));
  child.setParent(nullptr);
  child.setPrevSibling(nullptr);
  child.setNextSibling(nullptr);
}

void ZELInterfaceIT::removeChild(ZELClient const* client, ZELInterfacePtr const& child) {
  if (hasConnectAccess(client)) disconnectChild(child);
}

void ZELInterfaceIT::disconnectChild(ZELInterfacePtr const& child) {
  ZELInterfaceI* const node = asObject(child);
  if (!node) return;
  if (!isParentOf(node)) raise(ENotChild());

  ZELInterfacePtr const self(hasListeners() ? this : nullptr);
  ZELInterfacePtr const held(node);
  fireObjectChildRemoved(node);
  if (isParentOf(node)) unlinkChild(*node);
}

// Custom connectors

void ZELCustomConnector::setChildUp(ZELInterface* child, ZELInterface* parent) {
  asObject(child)->setParent(parent);
}

ZELInterfaceIC::ZELInterfaceIC(ZELClass* cls)
    : ZELInterfaceI(cls, ZELConnectivity::Custom), connector_(cls->getCustomConnector()) {}

ZELInterfaceI* ZELInterfaceIC::link(Link which) const {
  // In the order of Link.
  static constexpr ZELInterface* (ZELCustomConnector::*kGetters[])(ZELInterface*) = {
      &ZELCustomConnector::getParent, &ZELCustomConnector::getFirstChild,
      &ZELCustomConnector::getLastChild, &ZELCustomConnector::getPrevSibling,
      &ZELCustomConnector::getNextSibling};
  if (!connector()) return nullptr;
  auto const getter = kGetters[static_cast<std::size_t>(which)];
  return asObject((connector_->*getter)(const_cast<ZELInterfaceIC*>(this)));
}

void ZELInterfaceIC::setPrevSibling(ZELInterface* sibling) {
  if (connector()) connector_->setPrevSibling(this, sibling);
}

void ZELInterfaceIC::setNextSibling(ZELInterface* sibling) {
  if (connector()) connector_->setNextSibling(this, sibling);
}

void ZELInterfaceIC::setParent(ZELInterface* parent) {
  if (connector()) connector_->setParent(this, parent);
  noteParentChange(*this, parent);
}

void ZELInterfaceIC::addChild(ZELClient const* client, ZELInterfacePtr const& child) {
  insertChildAfter(client, child, getLastChild());
}

void ZELInterfaceIC::insertChildAfter(ZELClient const* client, ZELInterfacePtr const& child,
                                      ZELInterfacePtr const& after) {
  if (!hasConnectAccess(client) || !child || !connector()) return;
  ZELInterfaceI& node = *asObject(child);
  if (node.isDestroyed() || !canAdopt(node)) refuseConnection();

  ZELInterfacePtr const held(&node);
  if (node.hasParent()) noteParentChange(node, nullptr);
  connector_->insertChildAfter(this, &node, after);
  noteParentChange(node, this);
}

void ZELInterfaceIC::insertChildBefore(ZELClient const* client, ZELInterfacePtr const& child,
                                       ZELInterfacePtr const& before) {
  ZELInterfacePtr const after = before ? before->getPrevSibling() : getLastChild();
  if (!before || after != child) insertChildAfter(client, child, after);
}

void ZELInterfaceIC::removeChild(ZELClient const* client, ZELInterfacePtr const& child) {
  if (hasConnectAccess(client)) disconnectChild(child);
}

void ZELInterfaceIC::disconnectChild(ZELInterfacePtr const& child) {
  if (ZELInterfacePtr const held = child.get()) unlinkChild(*asObject(held));
}

void ZELInterfaceIC::unlinkChild(ZELInterfaceI& child) {
  if (connector()) connector_->disconnectChild(&child);
  noteParentChange(child, nullptr);
}

}  // namespace zelo
