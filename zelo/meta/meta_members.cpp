// The classes meta.method, meta.event and meta.EnumeratedValue.

#include <cstddef>
#include <vector>

#include <zelo/classes/generic/generic_members.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/meta/accessors.hpp>
#include <zelo/meta/schema.hpp>

namespace zelo {
namespace {

/// A column cell of the texts that one operation of the method's signature enumerates.
template <Literal name, auto list, std::uint32_t flags>
struct ClassMethodArgsBase final : ComputedArrayAccessor {
  explicit ClassMethodArgsBase(ZELNameID const& metaClass)
      : ComputedArrayAccessor(metaClass, name.text, "any", flags) {}

  ZELValue getValue(ZELInterface* object) override {
    std::vector<ZELString> texts;
    if (auto const* const signature = entityOf<ZELMethodInfo>(object).getMethodSignature()) {
      for (auto const& text : (signature->*list)()) texts.push_back(text);
    }

    QvArrayHolder column(qvCreateCellMatrix_730(texts.size(), 1));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      qvSetCell_730(column.get(), i, qvCreateString(texts[i]));
    }
    return column.release();
  }
};

using ClassInputNamesProperty =
    ClassMethodArgsBase<"InputNames", &ZELMethodSignature::getInputNames, kShownFlags>;
using ClassInputTypesProperty =
    ClassMethodArgsBase<"InputTypes", &ZELMethodSignature::getInputTypes, kHiddenFlags>;
using ClassOutputNamesProperty =
    ClassMethodArgsBase<"OutputNames", &ZELMethodSignature::getOutputNames, kShownFlags>;
using ClassOutputTypesProperty =
    ClassMethodArgsBase<"OutputTypes", &ZELMethodSignature::getOutputTypes, kHiddenFlags>;

}  // namespace

void SchemaMethod::populateClass(ZELClass* cls, ZELClient const*) {
  using Info = ZELMethodInfo;
  using Generic = ZELGenericMethodI;
  using Flag = ZELPropGeneric<Info, Generic, bool>;

  addAccessor<ZELPropGenericGetOnly<Info>>(*cls);
  addDescriptionProperties<Info, Generic>(*cls);
  addAccessor<ZELPropGeneric<Info, Generic, MemberAccess>>(*cls, "Access", &Info::getMemberAccess,
                                                           &Generic::setMemberAccess);
  addAccessor<Flag>(*cls, "Static", &Info::isStatic, &Generic::setStatic);
  addAccessor<Flag>(*cls, "Abstract", &Info::isAbstract, &Generic::setAbstract);
  addAccessor<Flag>(*cls, "Sealed", &Info::isSealed, &Generic::setSealed);
  addAccessor<ZELPropGenericReverse<Info, Generic>>(*cls);
  addAccessor<ClassInputNamesProperty>(*cls);
  addAccessor<ClassInputTypesProperty>(*cls);
  addAccessor<ClassOutputNamesProperty>(*cls);
  addAccessor<ClassOutputTypesProperty>(*cls);
  addAccessor<ClassMemberContainerPI>(*cls);
  addAccessor<ZELPropGenericDeprecated<Info, Generic>>(
      *cls, "Visible", &Info::isVisible, &Generic::setVisible,
      Deprecation{"VELKOR:class:MethodVisible",
                  Message::WARN_ZELO_VISIBLE_METHOD_ATTRIBUTE_DEPRECATED});
  cls->addMethod(new ZELPrivateConstructor(*cls));
}

bool SchemaMethod::isInstanceDestructible(ZELClient const* client, ZELInterface* object) {
  ZELMethodInfo const* const info = zeliToMethod(object);
  return !info || MemberSchema::isInstanceDestructible(client, object) ||
         (!info->isLocked() && !isMethodListed(object));
}

void SchemaEvent::populateClass(ZELClass* cls, ZELClient const*) {
  using Info = ZELEventInfo;
  using Generic = ZELGenericEventI;
  using Access = ZELPropGeneric<Info, Generic, MemberAccess>;

  addAccessor<ZELPropGenericGetOnly<Info>>(*cls);
  addDescriptionProperties<Info, Generic>(*cls);
  addAccessor<ZELPropGenericReverse<Info, Generic>>(*cls);
  addAccessor<Access>(*cls, "NotifyAccess", &Info::getNotifyAccess, &Generic::setNotifyAccess);
  addAccessor<Access>(*cls, "ListenAccess", &Info::getListenAccess, &Generic::setListenAccess);
  addAccessor<ClassMemberContainerPI>(*cls);
  cls->addMethod(new ZELPrivateConstructor(*cls));
}

void SchemaEnumeration::populateClass(ZELClass* cls, ZELClient const*) {
  addAccessor<ZELPropGenericGetOnly<ZELEnumInfo>>(*cls);
  addDescriptionProperties<ZELEnumInfo, ZELGenericEnumI>(*cls);
}

}  // namespace zelo
