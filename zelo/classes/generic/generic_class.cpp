#include <algorithm>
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

  forEachGeneric<ZELGenericPropI>(cls->getProperties(), zeliToProp, [&](ZELGenericPropI& property) {
    if (property.isStatic()) {
      property.setMemberSetAccess(MemberAccess::None);
    } else if (!property.isDependent()) {
      property.offset_ = instanceBlockSize();
      slots_.push_back(property.type_);
    }
    property.definingClass_ = cls->getName();
  });
  populated_ = true;
}

// The bytes inside the object are zero whenever no block is made of them.

void* ZELGenericClassI::createInstanceData(ZELInterface* object) {
  if (slots_.empty()) return nullptr;
  if (void* const inside = inlineInstanceBlock(*object, instanceBlockSize())) return inside;
  return allocateZeroed(instanceBlockSize());
}

void ZELGenericClassI::destroyInstanceData(ZELInterface* object, void* data) {
  if (!data) return;
  bool const inside = data == inlineInstanceBlock(*object, instanceBlockSize());
  auto* slot = static_cast<std::byte*>(data);
  for (auto const& type : slots_) {
    type->destroyStoredValue(slot);
    if (inside) std::memset(slot, 0, kPropertySlotSize);
    slot += kPropertySlotSize;
  }
  if (!inside) varnFree(data);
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
