#pragma once

// The objects that can be linked into trees. A link holds no reference: a child lives through its
// ancestors, and leaves its parent when it is destroyed.

#include <zelo/objects/object.hpp>

namespace zelo {

/// A parent and at most one child. It fires no events.
class ZELInterfaceIL : public ZELInterfaceI {
 public:
  ZELInterfaceI* link(Link which) const final;
  void setParent(ZELInterface* parent) final;

  void addChild(ZELClient const* client, ZELInterfacePtr const& child) final;
  void removeChild(ZELClient const* client, ZELInterfacePtr const& child) final;
  void disconnectChild(ZELInterfacePtr const& child) final;

 protected:
  explicit ZELInterfaceIL(ZELClass* cls) : ZELInterfaceI(cls, ZELConnectivity::List) {}

 private:
  void unlinkChild(ZELInterfaceI& child) final;

  ZELInterfaceI* parent_ = nullptr;
  ZELInterfaceI* child_ = nullptr;
};

/// A leaf: a parent and siblings.
class ZELInterfaceITL : public ZELInterfaceI {
 public:
  ZELInterfaceI* link(Link which) const override;
  void setPrevSibling(ZELInterface* sibling) final { previous_ = asObject(sibling); }
  void setNextSibling(ZELInterface* sibling) final { next_ = asObject(sibling); }
  void setParent(ZELInterface* parent) final;

 protected:
  explicit ZELInterfaceITL(ZELClass* cls) : ZELInterfaceI(cls, ZELConnectivity::Tree) {}

 private:
  ZELInterfaceI* parent_ = nullptr;
  ZELInterfaceI* previous_ = nullptr;
  ZELInterfaceI* next_ = nullptr;
};

/// A tree node: a parent, siblings and children.
class ZELInterfaceIT : public ZELInterfaceITL {
 public:
  ZELInterfaceI* link(Link which) const final;

  void addChild(ZELClient const* client, ZELInterfacePtr const& child) final;
  void insertChildAfter(ZELClient const* client, ZELInterfacePtr const& child,
                        ZELInterfacePtr const& after) final;
  void insertChildBefore(ZELClient const* client, ZELInterfacePtr const& child,
                         ZELInterfacePtr const& before) final;
  void removeChild(ZELClient const* client, ZELInterfacePtr const& child) final;
  void disconnectChild(ZELInterfacePtr const& child) final;

 protected:
  using ZELInterfaceITL::ZELInterfaceITL;

 private:
  bool isParentOf(ZELInterfaceI const* node) const { return node->link(Link::Parent) == this; }
  void insert(ZELClient const* client, ZELInterfaceI* child, ZELInterfaceI* after);
  void takeFromOtherParent(ZELInterfaceI& child, ZELInterfaceI* after);
  /// Makes two children neighbours; null stands for an end of the row.
  void join(ZELInterfaceI* left, ZELInterfaceI* right);
  void linkChild(ZELInterfaceI& child, ZELInterfaceI* after);
  void unlinkChild(ZELInterfaceI& child) final;

  ZELInterfaceI* firstChild_ = nullptr;
  ZELInterfaceI* lastChild_ = nullptr;
};

/// An object whose links are kept by its class's connector.
class ZELInterfaceIC : public ZELInterfaceI {
 public:
  ZELInterfaceI* link(Link which) const final;
  void setPrevSibling(ZELInterface* sibling) final;
  void setNextSibling(ZELInterface* sibling) final;
  void setParent(ZELInterface* parent) final;

  void addChild(ZELClient const* client, ZELInterfacePtr const& child) final;
  void insertChildAfter(ZELClient const* client, ZELInterfacePtr const& child,
                        ZELInterfacePtr const& after) final;
  void insertChildBefore(ZELClient const* client, ZELInterfacePtr const& child,
                         ZELInterfacePtr const& before) final;
  void removeChild(ZELClient const* client, ZELInterfacePtr const& child) final;
  void disconnectChild(ZELInterfacePtr const& child) final;

 protected:
  explicit ZELInterfaceIC(ZELClass* cls);

 private:
  /// Null for a destroyed object, which may outlive the class that owns the connector.
  ZELCustomConnector* connector() const { return isDestroyed() ? nullptr : connector_; }
  void unlinkChild(ZELInterfaceI& child) final;

  ZELCustomConnector* connector_;
};

}  // namespace zelo
