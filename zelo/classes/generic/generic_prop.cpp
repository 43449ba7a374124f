/*
 * Reads, writes and releases a property's value and the copies that the info itself keeps. Stores
 * resolve the type first, because that settles how a slot's bytes are laid out. The common case,
 * inEveryBlock_, goes straight to the slot; the "Elsewhere" functions sort out dependent, static
 * and missing places. The factory default and the static value are copies made by the type, so
 * they must be released through it before it is replaced.
 */
#include <utility>

#include <zelo/classes/generic/generic_prop.hpp>
#include <zelo/classes/generic/upcalls.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {
namespace {

QvArrayHolder independentCopyOf(qvArray const* handle) {
  QvArrayHolder copy(qvCreateSharedCopyNotOnArrayList(handle));
  // The header is new and has no other holder, so it stays the same.
  qvUnshareEx(copy.get());
  return copy;
}

// Numeric, logical and char arrays cannot hold other arrays, so the cycle walk need not see them.
bool canHoldArrays(qvArray const* array) {
  return array && !qvIsNumeric(array) && !qvIsLogical(array) && !qvIsChar(array);
}

}  // namespace

ZELGenericProp* ZELGenericProp::createNewGenericProp(ZELString const& name, ZELNameID const& type,
                                                     ZELNameID const& typePackage) {
  return new ZELGenericPropI(name, type, typePackage);
}

ZELGenericPropI::ZELGenericPropI(ZELString name, ZELNameID typeName, ZELNameID typePackage)
    : Described(std::move(name)),
      type_(std::make_shared<PropertyType>(std::move(typeName), std::move(typePackage))) {}

ZELGenericPropI::~ZELGenericPropI() { releaseHeldValues(); }

// Where the lookup finds no type without raising, this gives a null pointer, while lookUpType
// raises for the same result.
ZELDataTypePtr ZELGenericPropI::getDataType() const {
  return type_->resolvedType(getName()) ? type_->heldPointer() : ZELDataTypePtr();
}

ZELDataType& ZELGenericPropI::lookUpType() const {
  ZELDataType* const type = type_->resolvedType(getName());
  if (!type) raise(InvalidTypeMsgException(type_->name()));
  return *type;
}

void ZELGenericPropI::replaceType(ZELNameID typeName) {
  auto replacement = std::make_shared<PropertyType>(std::move(typeName), ZELNameID());
  // The replacement is built first, so a failure there leaves type and values as they were. The
  // values go before the swap, since only the old type can destroy what it copied.
  releaseTypedValues();
  type_ = std::move(replacement);
}

void ZELGenericPropI::setFactoryDefault(ZELValue value) {
  ZELDataType const& type = resolvedType();
  // The copy is made before the old default is touched, so a conversion that raises leaves that in
  // place. An empty optional means that no default was set, and nothing is destroyed.
  if (auto const old = std::exchange(factoryDefault_, type.copyInternal(value))) {
    type.destroyInternal(*old);
  }
}

void ZELGenericPropI::setGetMethod(qvArray const* handle) {
  getMethod_ = independentCopyOf(handle);
}

void ZELGenericPropI::setSetMethod(qvArray const* handle) {
  setMethod_ = independentCopyOf(handle);
}

bool ZELGenericPropI::isCallable(qvArray const* handle) {
  return handle && !qvIsEmpty(handle) && !isExecutingFunction(handle);
}

ZELValue ZELGenericPropI::getValue(ZELInterface* object) {
  initStaticValue();
  return readStoredValue(object);
}

void ZELGenericPropI::initStaticValue() {
  // A static value needs no object, hence the null. The store ends in storeCopy, which sets
  // hasStaticValue_, so a later call does nothing.
  if (static_ && initAllowed_ && !hasStaticValue_) setStoredValue(nullptr, getFactoryDefault());
}

template <ZELGenericPropI::NoSlot kNoSlot>
ZELValue ZELGenericPropI::storedValue(ZELInterface* object) {
  // setStatic and setDependent both clear the flag, so neither has to be tested below.
  if (!inEveryBlock_) [[unlikely]]
    return storedValueElsewhere<kNoSlot>(object);
  // This must precede readSlot, since a new lookup can change the storage kind that readSlot goes
  // by.
  if (!isTypeAny()) resolvedType();
  std::byte const* const slot = slotIn<kNoSlot, true>(object);
  return slot ? type_->readSlot(slot) : ZELValue();
}

template <ZELGenericPropI::NoSlot kNoSlot>
ZELValue ZELGenericPropI::storedValueElsewhere(ZELInterface* object) {
  // Tested before the type, so that reading a dependent property does not raise over a type that
  // cannot be found.
  if (dependent_) return {};
  if (!isTypeAny()) resolvedType();
  if (static_) return staticValue_;
  std::byte const* const slot = slotIn<kNoSlot>(object);
  return slot ? type_->readSlot(slot) : ZELValue();
}

// The header calls these templates but only declares them, so both forms must be instantiated here
// for other sources to link.
template ZELValue ZELGenericPropI::storedValue<ZELGenericPropI::NoSlot::Tolerated>(ZELInterface*);
template ZELValue ZELGenericPropI::storedValue<ZELGenericPropI::NoSlot::Refused>(ZELInterface*);

ZELValue ZELGenericPropI::peekStoredValue(ZELInterface* object) const {
  if (static_) return staticValue_;
  std::byte const* const slot = slotIn(object);
  return slot ? type_->readSlot(slot) : ZELValue();
}

void ZELGenericPropI::writeNoted(ZELInterface& object, std::byte* slot, ZELValue value) {
  noteStoredValueChange(object);
  type_->writeSlot(slot, value);
}

template <ZELGenericPropI::NoSlot kNoSlot>
void ZELGenericPropI::store(ZELInterface* object, ZELValue value) {
  if (!inEveryBlock_) [[unlikely]]
    return storeElsewhere<kNoSlot>(object, value);
  resolvedType();
  if (std::byte* const slot = slotIn<kNoSlot, true>(object)) writeInto(*object, slot, value);
}

template <ZELGenericPropI::NoSlot kNoSlot>
void ZELGenericPropI::storeElsewhere(ZELInterface* object, ZELValue value) {
  if (dependent_) return;
  resolvedType();  // Raises if there is no such type, place or not.
  // A static property ignores the object. The copy is complete before storeCopy takes it, so a
  // failed conversion leaves the old value.
  if (static_) return storeCopy(object, copyForStore(value));
  if (std::byte* const slot = slotIn<kNoSlot>(object)) writeInto(*object, slot, value);
}

template void ZELGenericPropI::store<ZELGenericPropI::NoSlot::Tolerated>(ZELInterface*, ZELValue);
template void ZELGenericPropI::store<ZELGenericPropI::NoSlot::Refused>(ZELInterface*, ZELValue);

ZELValue ZELGenericPropI::copyForStore(ZELValue value) const {
  if (dependent_) return {};
  ZELDataType const& type = resolvedType();
  // A static value goes through copyInternal whatever its kind. A slot needs that only for
  // pointers: an Int32 value of 7 comes back as it is.
  return static_ ? type.copyInternal(value) : type_->copyForSlot(value);
}

void ZELGenericPropI::storeCopy(ZELInterface* object, ZELValue copy) {
  if (dependent_) return;
  ZELDataType const& type = resolvedType();
  if (static_) {
    ZELValue const old = std::exchange(staticValue_, copy);
    // The new value and the flag are in place before the old value goes, as destroying it can run
    // code that reads this property. On the first write the flag was false and there is nothing to
    // destroy.
    if (std::exchange(hasStaticValue_, true)) type.destroyInternal(old);
  } else if (std::byte* const slot = slotIn(object)) {
    if (type_->storesPointers()) noteStoredValueChange(*object);
    type_->storeInSlot(slot, copy);
  } else if (type_->storesPointers()) {
    // With no slot to take it, a copy of pointer kind would leak. The other kinds own nothing.
    type.destroyInternal(copy);
  }
}

void ZELGenericPropI::writeStoredCopy(ZELInterface* object, ZELValue copy) {
  // Covers the early returns and whatever raises below. It is dismissed right before storeCopy,
  // which then owns the copy; otherwise the copy would be released twice.
  ScopeExit release([&] { type_->release(copy); });
  if (dependent_) return;
  resolvedType();
  if (!static_ && !slotIn<NoSlot::Refused>(object)) return;
  release.dismiss();
  storeCopy(object, copy);
}

void ZELGenericPropI::refuseObjectWithoutSlot(ZELInterface const& object) const {
  // For an object without a class this returns normally, and the caller carries on with a null
  // slot.
  if (ZELClass const* const cls = object.getClass())
    raiseInvalidProperty(getName(), cls->getName().c_str());
}

bool ZELGenericPropI::canContainInterfaces() const {
  if (!holdsObjectValue()) return false;
  // Unlike the two functions below, this may look the type up and so load a class.
  ZELDataType const* const type = type_->resolvedType(getName());
  return type && type->canContainInterfaces();
}

// The cycle walk calls the next two, so they must not load a class. Nor need they: without a held
// type nothing has been stored.

Enumeration<ZELInterface*> ZELGenericPropI::getInterfaces(ZELClient const*, ZELInterface* object) {
  ZELDataType const* const type = type_->heldType();
  if (!holdsObjectValue() || !type) return {};
  return type->getInterfaces(peekStoredValue(object));
}

Enumeration<qvArray*> ZELGenericPropI::getVKArrays(ZELClient const*, ZELInterface* object) {
  ZELDataType const* const type = type_->heldType();
  // The type is checked before the cast, because only for an array type is the stored word a
  // qvArray pointer.
  if (!holdsObjectValue() || !type || !type->isVELKORArrayType()) return {};
  auto* const array = peekStoredValue(object).as<qvArray*>();
  return canHoldArrays(array) ? enumerate(std::vector{array}) : Enumeration<qvArray*>();
}

void ZELGenericPropI::releaseHeldValues() noexcept {
  releaseTypedValues();
  getMethod_.reset();
  setMethod_.reset();
}

void ZELGenericPropI::releaseTypedValues() noexcept {
  // Both values are taken out of their members before they are released, so code run by the
  // release does not meet a dying value, and a second call finds nothing.
  if (auto const value = std::exchange(factoryDefault_, std::nullopt)) type_->release(*value);
  if (std::exchange(hasStaticValue_, false)) type_->release(std::exchange(staticValue_, {}));
}

}  // namespace zelo
