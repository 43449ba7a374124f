// Reading and writing one property: the access test, the custom meta-class, and the events.

#include <exception>
#include <optional>
#include <utility>

#include <zelo/classes/class_object.hpp>
#include <zelo/classes/generic/generic_prop.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/objects/object.hpp>
#include <zelo/objects/property_access.hpp>
#include <zelo/types/held_value.hpp>

namespace zelo {
namespace {

/// Any user code may delete the object or a dynamic property, so this is asked again after it ran.
ZELPropInfo& liveInfo(ZELInterfaceI const& object, ZELInterface const* property) {
  ZELPropInfo* const info = zeliToProp(property);
  if (!info || (!object.getClass() && object.isBeingDestroyed())) raiseInvalidHandle();
  return *info;
}

template <class Check>
void checkAccess(ZELClient const* client, ZELInterfaceI const& object, ZELInterface const* property,
                 ZELPropInfo const& info, void (*raiseProhibited)(char const*, char const*)) {
  constexpr Check kCheck;
  if (kCheck.accessOf(info) == MemberAccess::Public) return;
  ZELClass const* const cls = object.getClass();
  if (!isPropertyAccessGranted(client, zeliClassOfMember(property), cls, info, kCheck)) {
    raiseProhibited(info.getName(), cls ? cls->getUnqualifiedName() : "");
  }
}

ZELCustomMetaClass* customMetaClassOf(ZELInterfaceI const& object) {
  return object.getClass() ? toClassObject(object.getClass())->customMetaClassInfo() : nullptr;
}

// The steps that run other code hold the object and the property, and are functions of their own
// so that the common steps, which run none, need no such frame.

ZELValue readObserved(ZELInterfaceI& object, ZELInterface* property) {
  ZELInterfacePtr const heldObject(&object);
  ZELInterfacePtr const heldProperty(property);
  object.firePreGet(property);
  return liveInfo(object, property).getValue(&object);
}

ZELValue readOrdinarily(ZELInterfaceI& object, ZELInterface* property, ZELPropInfo& info) {
  if (!object.hasListeners() || !info.isListenerGetAllowed()) return info.getValue(&object);
  return readObserved(object, property);
}

ZELValue readCustom(ZELCustomMetaClass& custom, ZELInterfaceI& object, ZELInterface* property) {
  ZELInterfacePtr heldObject(&object);
  ZELInterfacePtr heldProperty(property);
  return custom.customGetPropertyValue(heldObject, heldProperty);
}

ZELValue read(ZELInterfaceI& object, ZELInterface* property, ZELPropInfo& info) {
  ZELCustomMetaClass* const custom = customMetaClassOf(object);
  return custom ? readCustom(*custom, object, property) : readOrdinarily(object, property, info);
}

void releaseObserved(ZELInterfaceI& object, ZELInterface* property, ZELPropInfo& info,
                     ZELValue value) {
  ZELInterfacePtr const heldObject(&object);
  info.releaseValue(&object, value);
  object.firePostGet(property);
}

bool hasValueAlready(ZELInterfaceI& object, ZELInterface* property, ZELPropInfo& info,
                     ZELValue value) {
  ZELDataTypePtr const type = info.getDataType();
  ZELValue const current = info.getValue(&object);
  ScopeExit const handBack([&] {
    if (ZELPropInfo* const lender = zeliToProp(property)) lender->releaseValue(&object, current);
  });
  if (type.isNULL()) return false;
  // Held while compared: the comparison runs get methods of the objects inside, which may write
  // this property.
  HeldValue const held(*type, current);
  return type->isEqual(held.value(), value);
}

/// `store` sets the value through the info that the property has once PreSet has run.
template <class Store>
void writeObserved(ZELInterfaceI& object, ZELInterface* property, ZELPropInfo& info, ZELValue value,
                   Store store) {
  ZELInterfacePtr const heldObject(&object);
  ZELInterfacePtr const heldProperty(property);
  if (info.isAbortSet() && hasValueAlready(object, property, info, value)) return;
  object.firePreSet(property);
  store(liveInfo(object, property));
  object.firePostSet(property);
}

void writeOrdinarily(ZELInterfaceI& object, ZELInterface* property, ZELPropInfo& info,
                     ZELValue value) {
  ZELInterfaceI::noteStateChange();
  if (!info.isListenerSetAllowed()) return info.setValue(&object, value);
  writeObserved(object, property, info, value,
                [&](ZELPropInfo& live) { live.setValue(&object, value); });
}

void writeCustom(ZELCustomMetaClass& custom, ZELInterfaceI& object, ZELInterface* property,
                 ZELValue value) {
  ZELInterfaceI::noteStateChange();
  ZELInterfacePtr heldObject(&object);
  ZELInterfacePtr heldProperty(property);
  custom.customSetPropertyValue(heldObject, heldProperty, value);
}

void write(ZELInterfaceI& object, ZELInterface* property, ZELPropInfo& info, ZELValue value) {
  ZELCustomMetaClass* const custom = customMetaClassOf(object);
  if (custom) return writeCustom(*custom, object, property, value);
  writeOrdinarily(object, property, info, value);
}

}  // namespace

ZELValue ZELInterfaceI::getPropertyValue(ZELClient const* client, ZELInterfacePtr const& property) {
  ZELPropInfo& info = liveInfo(*this, property);
  checkAccess<CheckSuperclassGetAccess>(client, *this, property, info, raiseGetProhibited);
  return read(*this, property, info);
}

ZELValue ZELInterfaceI::getPropertyValueUnchecked(ZELInterfacePtr const& property) {
  return read(*this, property, liveInfo(*this, property));
}

ZELValue ZELInterfaceI::getPropertyValueDefault(ZELInterfacePtr const& property) {
  return readOrdinarily(*this, property, liveInfo(*this, property));
}

void ZELInterfaceI::setPropertyValue(ZELClient const* client, ZELInterfacePtr const& property,
                                     ZELValue value) {
  ZELPropInfo& info = liveInfo(*this, property);
  checkAccess<CheckSuperclassSetAccess>(client, *this, property, info, raiseSetProhibited);
  write(*this, property, info, value);
}

void ZELInterfaceI::setPropertyValueUnchecked(ZELInterfacePtr const& property, ZELValue value) {
  write(*this, property, liveInfo(*this, property), value);
}

void ZELInterfaceI::setPropertyValueUnchecked(ZELInterface* property, ZELPropInfo& info,
                                              ZELValue value) {
  write(*this, property, info, value);
}

void ZELInterfaceI::setPropertyValueHandedOver(ZELInterfacePtr const& property,
                                               ZELDataTypePtr const& type, ZELValue value) {
  std::optional<ZELValue> owned = value;
  ScopeExit const release([&] {
    if (!owned) return;
    try {
      LanguageCallGuard const guard;
      type->destroyInternal(*owned);
    } catch (std::exception const&) {
      // A release never raises.
    }
  });
  ZELPropInfo& info = liveInfo(*this, property);
  if (ZELCustomMetaClass* const custom = customMetaClassOf(*this)) {
    return writeCustom(*custom, *this, property, value);
  }
  // Asked again after PreSet, whose listeners may have replaced the class or the property.
  auto const store = [&](ZELPropInfo& live) {
    auto* const generic = dynamic_cast<ZELGenericPropI*>(&live);
    if (!generic || !generic->setsStoredValue()) return live.setValue(this, value);
    generic->writeStoredCopy(this, *std::exchange(owned, std::nullopt));
  };
  noteStateChange();
  if (!info.isListenerSetAllowed()) return store(info);
  writeObserved(*this, property, info, value, store);
}

void ZELInterfaceI::setPropertyValueDefault(ZELInterfacePtr const& property, ZELValue value) {
  writeOrdinarily(*this, property, liveInfo(*this, property), value);
}

void ZELInterfaceI::releasePropertyValue(ZELClient const*, ZELInterfacePtr const& property,
                                         ZELValue value) {
  releasePropertyValueUnchecked(property, value);
}

void ZELInterfaceI::releasePropertyValueUnchecked(ZELInterfacePtr const& property, ZELValue value) {
  ZELPropInfo* const info = zeliToProp(property);
  if (!info) return;
  if (hasListeners() && info->isListenerGetAllowed())
    return releaseObserved(*this, property, *info, value);
  info->releaseValue(this, value);
}

ZELValue ZELCustomMetaClass::getPropertyValue(ZELInterfacePtr& object, ZELInterfacePtr& property) {
  return asObject(object)->getPropertyValueDefault(property);
}

void ZELCustomMetaClass::setPropertyValue(ZELInterfacePtr& object, ZELInterfacePtr& property,
                                          ZELValue value) {
  asObject(object)->setPropertyValueDefault(property, value);
}

}  // namespace zelo
