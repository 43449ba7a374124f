#include <string_view>

#include <zelo/builtin/handle/arguments.hpp>
#include <zelo/builtin/handle/heterogeneous/common_superclass.hpp>
#include <zelo/builtin/handle/trees/tree_links.hpp>
#include <zelo/builtin/handle/trees/tree_methods.hpp>
#include <zelo/core/builtin_infos.hpp>

namespace zelo {
namespace {

/// The parameters for one object of a class and for any number of them.
struct NodeTypes {
  explicit NodeTypes(ZELClass const& cls)
      : one{nullptr, ZELString(cls.getName(), "scalar", ' ')}, many{nullptr, cls.getName()} {}

  Parameter one;
  Parameter many;
};

struct Link {
  char const* method;
  char const* description;
  ZELInterfacePtr (ZELInterface::*follow)() const;
};

constexpr Link kLinks[] = {
    {"getParent", "Get parent object", &ZELInterface::getParent},
    {"getFirstChild", "Get first child object", &ZELInterface::getFirstChild},
    {"getLastChild", "Get last child object", &ZELInterface::getLastChild},
    {"getNext", "Get next sibling object", &ZELInterface::getNextSibling},
    {"getPrevious", "Get previous sibling object", &ZELInterface::getPrevSibling},
};

struct TreeTraversableLinkMI final : NativeMethodInfo {
  TreeTraversableLinkMI(NodeTypes const& types, Link const& link)
      : NativeMethodInfo({.name = link.method, .description = link.description, .isAbstract = true},
                         {.inputs = {types.one}, .outputs = {types.many}}) {}

  void run(MethodCall const&) override {}
};

class ConnectLinkMI final : public NativeMethodInfo {
 public:
  ConnectLinkMI(NodeTypes const& types, Link const& link)
      : NativeMethodInfo({.name = link.method, .description = link.description},
                         {.inputs = {types.one}, .outputs = {types.many}}),
        link_(link) {}

 private:
  void run(MethodCall const& call) override {
    ZELInterface const* const node = targetObject(call.prhs[0]);
    ZELInterfacePtr const linked = (node->*link_.follow)();
    call.setResult(linked ? omCreateZELOScalar(linked)
                          : omCreateZELOEmpty(node->getClass()->getName()));
  }

  Link const& link_;
};

struct GetChildrenMI final : NativeMethodInfo {
  explicit GetChildrenMI(NodeTypes const& types)
      : NativeMethodInfo({.name = "getChildren", .description = "Get children objects"},
                         {.inputs = {types.one}, .outputs = {types.many}}) {}

  void run(MethodCall const& call) override {
    ZELInterface const* const node = targetObject(call.prhs[0]);
    call.setResult(createObjectColumn(collect(childrenOf(node)), node->getClass()->getName()));
  }
};

/// A method that changes links, and so has a public and a protected name.
class ConnectBaseMI : public NativeMethodInfo {
 protected:
  struct Names {
    char const* ifPublic;
    char const* ifProtected;
    char const* description;
  };

  ConnectBaseMI(Names const& names, MemberAccess access, SignatureDeclaration const& signature)
      : NativeMethodInfo(
            {.name = access == MemberAccess::Public ? names.ifPublic : names.ifProtected,
             .description = names.description,
             .access = access},
            signature) {}
};

struct TreeNodeAddChildrenMI final : ConnectBaseMI {
  TreeNodeAddChildrenMI(NodeTypes const& types, MemberAccess access)
      : ConnectBaseMI(
            {"addChildren", "ptdAddChildren", "Add objects to child list"}, access,
            {.inputs = {types.one, types.many, {nullptr, "string"}}, .optionalInputs = 1}) {}

  void run(MethodCall const& call) override {
    std::string_view const position = call.nrhs > 2 ? orEmpty(call.text(2)) : "last";
    if (position != "first" && position != "last") {
      raiseMessageError("VELKOR:class:InvalidArgument",
                        Message::ERR_ZELO_TREENODE_INVALID_FIRSTLASTARG_ADDCHILDREN);
    }
    ZELInterface* const parent = targetObject(call.prhs[0]);
    insertChildrenBefore(call.caller, call.prhs[1], parent,
                         position == "first" ? parent->getFirstChild() : nullptr,
                         Message::ERR_ZELO_TREENODE_DUPLICATE_OBJECTS_ADDCHILDREN);
  }
};

struct TreeNodeDisconnectMI final : ConnectBaseMI {
  TreeNodeDisconnectMI(NodeTypes const& types, MemberAccess access)
      : ConnectBaseMI({"disconnect", "ptdDisconnect", "Remove subtree from child list of parent"},
                      access, {.inputs = {types.many}}) {}

  void run(MethodCall const& call) override {
    for (ZELInterface* const node : objectElements(call.prhs[0])) {
      if (ZELInterfacePtr const parent = requireLiveObject(node)->getParent()) {
        parent->removeChild(call.caller, node);
      }
    }
  }
};

class TreeNodeInsertChildrenBaseMI : public ConnectBaseMI {
 protected:
  TreeNodeInsertChildrenBaseMI(Names const& names, NodeTypes const& types, MemberAccess access)
      : ConnectBaseMI(names, access, {.inputs = {types.one, types.many}}) {}

 private:
  /// The child that the new siblings of `node` come just before; null for the end.
  virtual ZELInterfacePtr followerOfSiblings(ZELInterface* node) const = 0;

  void run(MethodCall const& call) final {
    ZELInterface* const node = targetObject(call.prhs[0]);
    insertChildrenBefore(call.caller, call.prhs[1], requireParent(*node), followerOfSiblings(node),
                         Message::ERR_ZELO_TREENODE_DUPLICATE_OBJECTS_INSERT);
  }
};

struct TreeNodeInsertBeforeMI final : TreeNodeInsertChildrenBaseMI {
  TreeNodeInsertBeforeMI(NodeTypes const& types, MemberAccess access)
      : TreeNodeInsertChildrenBaseMI(
            {"insertBefore", "ptdInsertBefore", "Insert sibling objects before object"}, types,
            access) {}

  ZELInterfacePtr followerOfSiblings(ZELInterface* node) const override { return node; }
};

struct TreeNodeInsertAfterMI final : TreeNodeInsertChildrenBaseMI {
  TreeNodeInsertAfterMI(NodeTypes const& types, MemberAccess access)
      : TreeNodeInsertChildrenBaseMI(
            {"insertAfter", "ptdInsertAfter", "Insert sibling objects after object"}, types,
            access) {}

  ZELInterfacePtr followerOfSiblings(ZELInterface* node) const override {
    return node->getNextSibling();
  }
};

}  // namespace

void addTreeTraversableMethods(ZELClass& cls) {
  NodeTypes const types(cls);
  for (Link const& link : kLinks) cls.addMethod(new TreeTraversableLinkMI(types, link));
}

void addTreeNodeMethods(ZELClass& cls, MemberAccess changeAccess) {
  NodeTypes const types(cls);
  for (Link const& link : kLinks) cls.addMethod(new ConnectLinkMI(types, link));
  cls.addMethod(new GetChildrenMI(types));
  cls.addMethod(new TreeNodeAddChildrenMI(types, changeAccess));
  cls.addMethod(new TreeNodeDisconnectMI(types, changeAccess));
  cls.addMethod(new TreeNodeInsertBeforeMI(types, changeAccess));
  cls.addMethod(new TreeNodeInsertAfterMI(types, changeAccess));
}

}  // namespace zelo
