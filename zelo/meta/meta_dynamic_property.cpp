// The class meta.DynamicProperty.
//
// A dynamic property is saved as its meta-object, like any other handle. Three private properties
// carry what meta.property cannot write back: the name, the type and the value, in that order,
// because the value's conversion depends on the type. Loading then takes the info out of the
// meta-object, so all three must cope with an object that has none. A set of an older version,
// which kept a dynamic property as a bare entry, is read as such an object (persist/file.cpp).

#include <memory>

#include <zelo/classes/generic/dynamic_prop.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/meta/accessors.hpp>
#include <zelo/meta/schema.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

using DynamicInfo = ZELGenericDynamicPropI;

class DynamicPropAccessor : public BuiltinPropInfo {
 public:
  DynamicPropAccessor(ZELNameID const& metaClass, char const* name, char const* type)
      : BuiltinPropInfo(metaClass, {.name = name,
                                    .type = type,
                                    .getAccess = MemberAccess::Private,
                                    .setAccess = MemberAccess::Private,
                                    .flags = 0}) {}

  ZELValue getValue(ZELInterface* object) final {
    DynamicInfo* const info = infoOf(object);
    return info ? read(*info) : ZELValue();
  }

  void setValue(ZELInterface* object, ZELValue value) final {
    if (DynamicInfo* const info = infoOf(object)) write(*info, value);
  }

  void releaseValue(ZELInterface*, ZELValue) override {}

 protected:
  static DynamicInfo* infoOf(ZELInterface const* object) {
    return dynamic_cast<DynamicInfo*>(zeliToProp(object));
  }

 private:
  virtual ZELValue read(DynamicInfo& info) = 0;
  virtual void write(DynamicInfo& info, ZELValue value) = 0;
};

struct DynamicPropNamePI final : DynamicPropAccessor {
  explicit DynamicPropNamePI(ZELNameID const& metaClass)
      : DynamicPropAccessor(metaClass, SchemaDynamicProperty::kNameProperty, "string") {}

  ZELValue read(DynamicInfo& info) override { return info.getName(); }
  void write(DynamicInfo& info, ZELValue name) override {
    info.setName(orEmpty(name.as<char const*>()));
  }
};

struct DynamicPropTypePI final : DynamicPropAccessor {
  explicit DynamicPropTypePI(ZELNameID const& metaClass)
      : DynamicPropAccessor(metaClass, SchemaDynamicProperty::kTypeProperty, "string") {}

  /// The text outlasts the name, since the type is registered under it.
  ZELValue read(DynamicInfo& info) override { return info.getDataType().getID().c_str(); }
  void write(DynamicInfo& info, ZELValue name) override {
    info.setTypeName(name.as<char const*>());
  }
};

/// Lends out the stored array itself, and converts a value of any other type.
struct DynamicPropValuePI final : DynamicPropAccessor {
  explicit DynamicPropValuePI(ZELNameID const& metaClass)
      : DynamicPropAccessor(metaClass, SchemaDynamicProperty::kValueProperty, "any") {}

  ZELValue read(DynamicInfo& info) override {
    ZELValue const stored = info.getStoredValue(nullptr);
    if (info.resolvedType().isVELKORArrayType()) return stored;
    ZELTypeConversion* const conversion = hostConversionOf(info.getDataType());
    return conversion ? conversion->convertToExternal(stored) : ZELValue();
  }

  void write(DynamicInfo& info, ZELValue array) override {
    ZELDataType const& type = info.resolvedType();
    if (type.isVELKORArrayType()) return info.setStoredValue(nullptr, array);

    if (ZELTypeConversion* const conversion = hostConversionOf(info.getDataType())) {
      ZELTypedValue const converted(conversion->convertToInternal(array), info.getDataType());
      info.setStoredValue(nullptr, converted);
    }
  }

  void releaseValue(ZELInterface* object, ZELValue value) override {
    DynamicInfo const* const info = infoOf(object);
    if (info && !info->resolvedType().isVELKORArrayType()) qvDestroyArray(value.as<qvArray*>());
  }

  // The cycle walk reaches the value of a dynamic property through these.

  bool canContainInterfaces() const override { return true; }

  Enumeration<ZELInterface*> getInterfaces(ZELClient const* client, ZELInterface* object) override {
    ZELPropInfo* const info = infoOf(object);
    return info ? info->getInterfaces(client, object) : Enumeration<ZELInterface*>();
  }

  Enumeration<qvArray*> getVKArrays(ZELClient const* client, ZELInterface* object) override {
    ZELPropInfo* const info = infoOf(object);
    return info ? info->getVKArrays(client, object) : Enumeration<qvArray*>();
  }
};

/// Gives the object a blank info, whatever the inputs.
struct DynamicPropertyConstructorMI final : NativeMethodInfo {
  DynamicPropertyConstructorMI()
      : NativeMethodInfo({.name = "DynamicProperty"},
                         {.inputs = {{nullptr, "any"}},
                          .outputs = {{nullptr, "meta.DynamicProperty"}},
                          .varargin = true}) {}

  void run(MethodCall const& call) override {
    *call.nlhs = 1;
    ZELInterface* const object = omGetFirstElementInterface(call.plhs[0]);
    if (!object) raiseInvalidHandle();

    ZELPropInfo* const blank = new DynamicInfo;
    std::unique_ptr<ZELPropInfo> const former(zeliToProp(object));
    object->setInstanceData(metaDynamicPropertyClassID(), blank);
  }
};

}  // namespace

void SchemaDynamicProperty::populateClass(ZELClass* cls, ZELClient const*) {
  // Without data of its own, so that the accessors of meta.property see this class's info.
  cls->addSuperclass(metaPropertyClassID(), true);
  addAccessor<DynamicPropNamePI>(*cls);
  addAccessor<DynamicPropTypePI>(*cls);
  addAccessor<DynamicPropValuePI>(*cls);
  cls->addMethod(new DynamicPropertyConstructorMI);
}

void* SchemaDynamicProperty::createInstanceData(ZELInterface*) {
  return static_cast<ZELPropInfo*>(new DynamicInfo);
}

bool SchemaDynamicProperty::isInstanceDestructible(ZELClient const* client, ZELInterface* object) {
  return !zeliClassOfMember(object) || MemberSchema::isInstanceDestructible(client, object);
}

}  // namespace zelo
