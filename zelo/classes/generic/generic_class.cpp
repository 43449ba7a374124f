#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <utility>

#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/generic/generic_class.hpp>
#include <zelo/classes/generic/generic_members.hpp>
#include <zelo/classes/generic/generic_prop.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/package.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {
namespace {

/// The part of `fullName` after its package's; all of it where the package part is empty, as in
/// ".x".
ZELString nameInPackage(ZELString const& fullName) {
  return extractPackageName(fullName).isNULL()
             ? fullName
             : ZELString(splitQualifiedName(fullName).unqualified);
}

/// Calls `action` with the info of each of `members` that is a `Generic`.
template <class Generic, class Info, class Action>
void forEachGeneric(ZELIterator const& members, Info* (*toInfo)(ZELInterface const*),
                    Action action) {
  for (ZELInterfacePtr const& member : members) {
    if (auto* const info = dynamic_cast<Generic*>(toInfo(member))) std::invoke(action, *info);
  }
}

}  // namespace

ZELGenericClass* ZELGenericClass::createNewGenericClass(ZELString const& name,
                                                        PopulateFcn populate) {
  auto info = std::make_unique<ZELGenericClassI>(name, populate);
  ZELGenericClass* const registered = info.get();
  ZELGenericClassI::registerClass(std::move(info));
  return registered;
}

ZELGenericClassI::ZELGenericClassI(ZELString const& fullName, PopulateFcn populateCallback)
    : Described(nameInPackage(fullName)),
      fullName_(fullName),
      populateCallback_(populateCallback) {}

void ZELGenericClassI::registerClass(std::unique_ptr<ZELGenericClassI> info) {
  ZELNameID const packageName = extractPackageName(info->fullName_);
  if (packageName.isNULL()) return ZELClass::addGlobalClass(info.release());

  ZELPackage* const package = ZELPackage::getPackage(packageName);
  if (!package) raise(ClassNotOnPathMsgException(info->fullName_));
  package->addClass(info.release());
}

void ZELGenericClassI::populateClass(ZELClass* cls, ZELClient const* client) {
  if (populateCallback_) populateCallback_(this, cls, client);
  populatedClass_ = cls;
  forEachGeneric<ZELGenericPropI>(cls->getProperties(), zeliToProp,
                                  [&](ZELGenericPropI& property) { layOut(property, *cls); });
  populated_ = true;
}

void ZELGenericClassI::layOutAddedProperties(ZELClass& cls) {
  forEachGeneric<ZELGenericPropI>(cls.getProperties(), zeliToProp, [&](ZELGenericPropI& property) {
    if (!property.definingClass_.isNULL()) return;
    property.addedLater_ = true;
    layOut(property, cls);
  });
}

void ZELGenericClassI::layOut(ZELGenericPropI& property, ZELClass& cls) {
  if (property.isStatic()) {
    property.setMemberSetAccess(MemberAccess::None);
  } else if (!property.isDependent()) {
    property.offset_ = instanceBlockSize();
    slots_.push_back(property.type_);
    property.inEveryBlock_ = !property.addedLater_;
  }
  property.definingClass_ = cls.getName();
}

// The bytes inside the object are zero whenever no block is made of them. A block of its own is
// preceded by the number of its slots, and one inside the object is as long as the object says:
// the class can gain slots while objects with fewer live.

namespace {

struct alignas(std::max_align_t) BlockHeader {
  std::size_t slotCount;
};

BlockHeader* headerOf(void const* block) {
  return static_cast<BlockHeader*>(const_cast<void*>(block)) - 1;
}

}  // namespace

void* ZELGenericClassI::createInstanceData(ZELInterface* object) {
  if (slots_.empty()) return nullptr;
  if (void* const inside = inlineInstanceBlock(*object, instanceBlockSize())) return inside;
  auto* const header =
      static_cast<BlockHeader*>(allocateZeroed(sizeof(BlockHeader) + instanceBlockSize()));
  header->slotCount = slots_.size();
  return header + 1;
}

std::size_t ZELGenericClassI::slotCountOf(ZELInterface const& object, void const* block) {
  std::size_t const inside = inlineInstanceBlockSize(object, block);
  return inside != 0 ? inside / kPropertySlotSize : headerOf(block)->slotCount;
}

void ZELGenericClassI::destroyInstanceData(ZELInterface* object, void* data) {
  if (!data) return;
  bool const inside = inlineInstanceBlockSize(*object, data) != 0;
  std::size_t const count = slotCountOf(*object, data);
  auto* slot = static_cast<std::byte*>(data);
  for (std::size_t i = 0; i < count; ++i, slot += kPropertySlotSize) {
    slots_[i]->destroyStoredValue(slot);
    if (inside) std::memset(slot, 0, kPropertySlotSize);
  }
  if (!inside) varnFree(headerOf(data));
}

bool ZELGenericClassI::ContainmentRule::admits(ZELNameID const& className) const {
  if (!restricted) return true;
  ZELClass* const cls = lookupClassByName(className, false);
  return std::ranges::any_of(allowed, [&](Entry const& entry) {
    return entry.exactClassOnly ? entry.className == className
                                : cls && cls->isSubclass(entry.className);
  });
}

void ZELGenericClassI::releaseMemberValues() {
  lock();
  ScopeExit const unlockAtEnd([this] { unlock(); });
  ScopedValue const locked(locked_, true);
  if (!populatedClass_) return;

  forEachGeneric<ZELGenericPropI>(populatedClass_->getProperties(), zeliToProp,
                                  &ZELGenericPropI::releaseValues);
  forEachGeneric<ZELGenericEnumI>(populatedClass_->getEnumerations(), zeliToEnum,
                                  &ZELGenericEnumI::releaseValues);
}

void ZELGenericClassI::resetMemberValues() {
  if (!populatedClass_) return;
  forEachGeneric<ZELGenericPropI>(populatedClass_->getProperties(), zeliToProp,
                                  &ZELGenericPropI::resetAccessMethods);
  forEachGeneric<ZELGenericEnumI>(populatedClass_->getEnumerations(), zeliToEnum,
                                  &ZELGenericEnumI::resetValue);
}

}  // namespace zelo
