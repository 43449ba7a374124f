// The class infos of the sixteen classes of the package `meta`.
//
// Their objects form one tree. A meta.package has four lists as its children, which hold its
// sub-packages, classes, functions and types; a meta.class has four that hold its members. Each
// object that is no list stands for an entity, which is its instance data and which it owns.

#pragma once

#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/event_info.hpp>
#include <zelo/core/literal.hpp>
#include <zelo/core/meta_casts.hpp>

namespace zelo {

/// What the sixteen have in common: they are abstract handle classes whose objects only their own
/// code may link. As it stands it has no members, and its objects go only with their parent.
class MetaClassInfo : public BuiltinClassInfo {
 public:
  void populateClass(ZELClass*, ZELClient const*) override {}
  bool isInstanceDestructible(ZELClient const* client, ZELInterface* object) override;
  bool canOtherClassContainThisClass(ZELNameID const&) const override { return true; }

 protected:
  struct Traits {
    bool isHidden = false;
    bool isSealed = false;
    bool hasChildren = false;
    bool isConstructedOnLoad = true;
  };

  MetaClassInfo(char const* name, char const* description, Traits traits);
};

/// The class of the objects that stand for members with an `Info`.
template <class Info>
class MemberSchema : public MetaClassInfo {
 public:
  void destroyInstanceData(ZELInterface*, void* data) override {
    auto* const info = static_cast<Info*>(data);
    if (info && info->isDestructible()) delete info;
  }

  /// Only together with its class or package. It must not survive that, whoever refers to it.
  bool isInstanceDestructible(ZELClient const* client, ZELInterface* object) override {
    return MetaClassInfo::isInstanceDestructible(client, object ? object->getParent() : nullptr);
  }

 protected:
  using MetaClassInfo::MetaClassInfo;
};

struct SchemaClass final : MetaClassInfo {
  SchemaClass() : MetaClassInfo("class", "Describes a VELKOR class", {.hasChildren = true}) {}

  void populateClass(ZELClass* cls, ZELClient const* client) override;
  void destroyInstanceData(ZELInterface* object, void* data) override;
  /// Unless the class is discarded, it must be unlocked, and have neither subclasses nor instances
  /// but those that it holds itself. A yes has already released the values of its members.
  bool isInstanceDestructible(ZELClient const* client, ZELInterface* object) override;
};

struct SchemaPackage final : MetaClassInfo {
  SchemaPackage()
      : MetaClassInfo("package", "Describes a VELKOR package",
                      {.isSealed = true, .hasChildren = true}) {}

  void populateClass(ZELClass* cls, ZELClient const* client) override;
  void destroyInstanceData(ZELInterface* object, void* data) override;
  /// Whenever the package is not in use.
  bool isInstanceDestructible(ZELClient const* client, ZELInterface* object) override;
};

struct SchemaProperty final : MemberSchema<ZELPropInfo> {
  SchemaProperty() : MemberSchema("property", "Describes a VELKOR property", {}) {}

  void populateClass(ZELClass* cls, ZELClient const* client) override;
};

struct SchemaDynamicProperty final : MemberSchema<ZELPropInfo> {
  /// The private properties that carry a dynamic property through a save, in the order in which a
  /// load must set them: the value's conversion depends on the type.
  static constexpr char kNameProperty[] = "DynamicName_";
  static constexpr char kTypeProperty[] = "DynamicType_";
  static constexpr char kValueProperty[] = "DynamicValue_";

  SchemaDynamicProperty()
      : MemberSchema("DynamicProperty", "Describes a VELKOR dynamic property",
                     {.isSealed = true, .isConstructedOnLoad = false}) {}

  void populateClass(ZELClass* cls, ZELClient const* client) override;
  /// A blank info, which loading fills in.
  void* createInstanceData(ZELInterface* object) override;
  /// Also whenever it is no member of a class.
  bool isInstanceDestructible(ZELClient const* client, ZELInterface* object) override;
};

struct SchemaMethod final : MemberSchema<ZELMethodInfo> {
  SchemaMethod() : MemberSchema("method", "Describes a VELKOR method", {}) {}

  void populateClass(ZELClass* cls, ZELClient const* client) override;
  /// Also when the method is not locked and no call can reach it any more.
  bool isInstanceDestructible(ZELClient const* client, ZELInterface* object) override;
};

struct SchemaEvent final : MemberSchema<ZELEventInfo> {
  SchemaEvent() : MemberSchema("event", "Describes a VELKOR event", {}) {}

  void populateClass(ZELClass* cls, ZELClient const* client) override;
};

struct SchemaEnumeration final : MemberSchema<ZELEnumInfo> {
  SchemaEnumeration()
      : MemberSchema("EnumeratedValue", "Describes a VELKOR enumeration", {.isSealed = true}) {}

  void populateClass(ZELClass* cls, ZELClient const* client) override;
};

struct SchemaType final : MetaClassInfo {
  SchemaType()
      : MetaClassInfo("type", "Describes a VELKOR type", {.isHidden = true, .isSealed = true}) {}

  void destroyInstanceData(ZELInterface* object, void* data) override;
  /// Never: a type lasts as long as any pointer to it, even beyond its package.
  bool isInstanceDestructible(ZELClient const*, ZELInterface*) override { return false; }
};

template <Literal name, Literal description>
struct SchemaList final : MetaClassInfo {
  SchemaList()
      : MetaClassInfo(name.text, description.text,
                      {.isHidden = true, .isSealed = true, .hasChildren = true}) {}
};

using SchemaClassList = SchemaList<"ClassList", "Describes a VELKOR class list">;
using SchemaPackageList = SchemaList<"PackageList", "Describes a VELKOR package list">;
using SchemaFunctionList = SchemaList<"FunctionList", "Describes a VELKOR function list">;
using SchemaTypeList = SchemaList<"TypeList", "Describes a VELKOR type list">;
using SchemaMethodList = SchemaList<"MethodList", "Describes a VELKOR method list">;
using SchemaPropertyList = SchemaList<"PropertyList", "Describes a VELKOR property list">;
using SchemaEventList = SchemaList<"EventList", "Describes a VELKOR event list">;
using SchemaEnumerationList =
    SchemaList<"EnumeratedValueList", "Describes a list of enumerated values">;

/// Keeps programs from constructing meta-objects of the classes that may be subclassed.
class ZELPrivateConstructor final : public NativeMethodInfo {
 public:
  explicit ZELPrivateConstructor(ZELClass const& cls);

 private:
  void run(MethodCall const&) override {}
};

}  // namespace zelo
