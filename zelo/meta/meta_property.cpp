// The class meta.property.

#include <zelo/classes/generic/dynamic_prop.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/meta/accessors.hpp>
#include <zelo/meta/schema.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

using Info = ZELPropInfo;
using Generic = ZELGenericPropI;
using Flag = ZELPropGeneric<Info, Generic, bool>;

/// (property, what it is)
using NoDefaultPermittedMsgException =
    CatalogError<"VELKOR:class:NoDefaultPermitted", Message::ERR_ZELO_NO_DEFAULT_PERMITTED>;
/// (property)
using NoDefaultDefinedMsgException =
    CatalogError<"VELKOR:class:NoDefaultDefined", Message::ERR_ZELO_NO_DEFAULT_DEFINED>;

/// Sets both accesses at once. They may differ, so there is nothing to read.
struct PropertyAccessPI final : MetaAccessor {
  explicit PropertyAccessPI(ZELNameID const& metaClass)
      : MetaAccessor(metaClass, {.name = "Access",
                                 .type = kAttributeType<MemberAccess>,
                                 .getAccess = MemberAccess::Private,
                                 .flags = kTransient | kVisible | kDependent}) {}

  ZELValue getValue(ZELInterface*) override { return MemberAccess::Private; }

  void setValue(ZELInterface* object, ZELValue value) override {
    Generic& info = writableInfoOf<Info, Generic>(object);
    info.setMemberGetAccess(value.as<MemberAccess>());
    info.setMemberSetAccess(value.as<MemberAccess>());
  }
};

struct PropertyDefaultValuePI final : ComputedArrayAccessor {
  explicit PropertyDefaultValuePI(ZELNameID const& metaClass)
      : ComputedArrayAccessor(metaClass, "DefaultValue", "any",
                              kShownFlags | kInitAllowed | kResetAllowed,
                              "Property default value") {}

  ZELValue getValue(ZELInterface* object) override {
    Info& info = entityOf<Info>(object);
    if (info.isAbstract()) raise(NoDefaultPermittedMsgException(info.getName(), "abstract"));
    if (dynamic_cast<ZELGenericDynamicPropI*>(&info)) {
      raise(NoDefaultPermittedMsgException(info.getName(), "dynamic"));
    }
    if (!info.isInitAllowed()) raise(NoDefaultDefinedMsgException(info.getName()));

    ZELDataTypePtr const type = info.getDataType();
    if (type.isNULL()) return {};
    ZELValue const factoryDefault = info.getFactoryDefault();
    ZELTypeConversion* const conversion = hostConversionOf(type);
    return conversion ? conversion->convertToExternal(factoryDefault) : ZELValue();
  }
};

void addAttributeProperties(ZELClass& cls) {
  using Access = ZELPropGeneric<Info, Generic, MemberAccess>;
  using Method = ZELPropGenericGetSet<Info, Generic, qvArray*>;

  addAccessor<ZELPropGenericGetOnly<Info>>(cls);
  addDescriptionProperties<Info, Generic>(cls);
  addAccessor<Access>(cls, "GetAccess", &Info::getMemberGetAccess, &Generic::setMemberGetAccess);
  addAccessor<Access>(cls, "SetAccess", &Info::getMemberSetAccess, &Generic::setMemberSetAccess);
  addAccessor<PropertyAccessPI>(cls);
  addAccessor<Flag>(cls, "Dependent", &Info::isDependent, &Generic::setDependent);
  addAccessor<Flag>(cls, "Constant", &Info::isStatic, &Generic::setStatic);
  addAccessor<Flag>(cls, "Abstract", &Info::isAbstract, &Generic::setAbstract);
  addAccessor<Flag>(cls, "Transient", &Info::isTransient, &Generic::setTransient);
  addAccessor<ZELPropGenericReverse<Info, Generic>>(cls);
  addAccessor<Flag>(cls, "GetObservable", &Info::isListenerGetAllowed,
                    &Generic::setListenerGetAllowed);
  addAccessor<Flag>(cls, "SetObservable", &Info::isListenerSetAllowed,
                    &Generic::setListenerSetAllowed);
  addAccessor<Flag>(cls, "AbortSet", &Info::isAbortSet, &Generic::setAbortSet);
  addAccessor<Method>(cls, "GetMethod", &Generic::getGetMethod, &Generic::setGetMethod);
  addAccessor<Method>(cls, "SetMethod", &Generic::getSetMethod, &Generic::setSetMethod);
  addAccessor<Flag>(cls, "HasDefault", &Info::isInitAllowed, &Generic::setInitAllowed);
  addAccessor<PropertyDefaultValuePI>(cls);
  addAccessor<ClassMemberContainerPI>(cls);
}

void addDeprecatedProperties(ZELClass& cls) {
  using Deprecated = ZELPropGenericDeprecated<Info, Generic>;

  addAccessor<Deprecated>(cls, "Visible", &Info::isVisible, &Generic::setVisible,
                          Deprecation{"VELKOR:class:PropVisible",
                                      Message::WARN_ZELO_VISIBLE_PROP_ATTRIBUTE_DEPRECATED});
  addAccessor<Deprecated>(
      cls, "Static", &Info::isStatic, &Generic::setStatic,
      Deprecation{"VELKOR:class:PropStatic", Message::WARN_ZELO_STATIC_PROP_ATTRIBUTE_DEPRECATED});
  addAccessor<Deprecated>(
      cls, "Sealed", &Info::isSealed, &Generic::setSealed,
      Deprecation{"VELKOR:class:PropSealed", Message::WARN_ZELO_SEALED_PROP_ATTRIBUTE_DEPRECATED});
}

}  // namespace

void SchemaProperty::populateClass(ZELClass* cls, ZELClient const*) {
  addAttributeProperties(*cls);
  addDeprecatedProperties(*cls);
  cls->addMethod(new ZELPrivateConstructor(*cls));
  for (char const* const event : {"PreGet", "PreSet", "PostGet", "PostSet"}) {
    cls->addEvent(event, MemberAccess::Private, MemberAccess::Public, "event.PropertyEvent",
                  nullptr, nullptr);
  }
}

}  // namespace zelo
