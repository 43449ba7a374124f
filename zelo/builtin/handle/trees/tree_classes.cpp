// TreeTraversable, TreeNode and ProtectedTreeNode, which exist while the feature "TreeConnect" is
// on.

#include <zelo/bridge/upcalls.hpp>
#include <zelo/builtin/handle/trees/tree_methods.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {
namespace {

constexpr char const* kTreeTraversable = "TreeTraversable";
constexpr char const* kTreeNode = "TreeNode";
constexpr char const* kProtectedTreeNode = "ProtectedTreeNode";

bool registered = false;
/// Off only while the feature is being switched off: nothing else may clear these classes.
bool locked = true;

class ConnectBaseCI : public BuiltinClassInfo {
 public:
  ConnectBaseCI(char const* name, char const* description, ZELConnectivity connectivity)
      : BuiltinClassInfo({.name = name,
                          .description = description,
                          .isHidden = true,
                          .isAbstract = true,
                          .connectivity = connectivity}) {}

  bool isLocked() const override { return locked; }
};

struct TreeTraversableCI final : ConnectBaseCI {
  TreeTraversableCI()
      : ConnectBaseCI(kTreeTraversable, "Tree connectivity interface for handle objects",
                      ZELConnectivity::None) {}

  void populateClass(ZELClass* cls, ZELClient const*) override { addTreeTraversableMethods(*cls); }
};

template <char const* const& name, MemberAccess changeAccess>
struct NodeCI final : ConnectBaseCI {
  NodeCI() : ConnectBaseCI(name, "Tree connectivity for handle objects", ZELConnectivity::Tree) {}

  void populateClass(ZELClass* cls, ZELClient const*) override {
    cls->addSuperclass(kTreeTraversable, /*noOwnData=*/true);
    addTreeNodeMethods(*cls, changeAccess);
  }
};

using TreeNodeCI = NodeCI<kTreeNode, MemberAccess::Public>;
using ProtectedTreeNodeCI = NodeCI<kProtectedTreeNode, MemberAccess::Protected>;

/// Finalises it at once, so that it is known as a subclass when its superclass is to be cleared.
template <class Info>
void defineUnlessPresent(char const* name) {
  if (classExists(name)) return;
  ZELClass::addGlobalClass(new Info);
  findDefinedClass(name)->checkClass(/*rethrow=*/true);
}

void defineMissingClasses() {
  defineUnlessPresent<TreeTraversableCI>(kTreeTraversable);
  defineUnlessPresent<TreeNodeCI>(kTreeNode);
  defineUnlessPresent<ProtectedTreeNodeCI>(kProtectedTreeNode);
}

void switchOn() {
  if (classExists(kTreeTraversable) || classExists(kTreeNode) || classExists(kProtectedTreeNode)) {
    return issueMessageWarning("VELKOR:class:CannotRegisterTreeClasses",
                               Message::WARN_ZELO_CANNOT_REGISTER_TREE_CLASSES);
  }
  defineMissingClasses();
  registered = true;
}

bool clearClasses() {
  ScopedValue const unlock(locked, false);
  return clearClassIfUnused(findDefinedClass(kTreeTraversable));
}

void switchOff() {
  if (clearClasses()) {
    registered = false;
    return;
  }
  // Subclasses are cleared first, so one of the two may be gone although the other is in use.
  defineMissingClasses();
  issueMessageWarning("VELKOR:class:CannotUnregisterTreeClasses",
                      Message::WARN_ZELO_CANNOT_UNREGISTER_TREE_CLASSES);
}

}  // namespace

void registerTreeClasses(int on) {
  if (on == 1 && !registered) switchOn();
  if (on == 0 && registered) switchOff();
}

}  // namespace zelo
