// Which definition of each property a class uses.
//
// A name may be defined more than once in a hierarchy only if all definitions but one are abstract,
// and all agree in type and access. A property that is private on both sides is no part of a
// subclass's namespace, so it takes no part in this.

#include <utility>

#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/member_tables.hpp>
#include <zelo/core/data_type.hpp>
#include <zelo/core/prop_info.hpp>
#include <zelo/core/upcalls.hpp>

namespace zelo {
namespace {

bool isFullyPrivate(ZELPropInfo const& info) {
  return info.getMemberGetAccess() == MemberAccess::Private &&
         info.getMemberSetAccess() == MemberAccess::Private;
}

bool haveSameAccess(ZELPropInfo const& a, ZELPropInfo const& b) {
  return a.getMemberGetAccess() == b.getMemberGetAccess() &&
         a.getMemberSetAccess() == b.getMemberSetAccess();
}

bool haveSameType(ZELPropInfo const& a, ZELPropInfo const& b) {
  return a.getDataType().get() == b.getDataType().get();
}

void checkRedefinition(PropertyMember const& derived, PropertyMember const& base) {
  char const* const name = derived.info->getName();
  ZELClassI const& cls = *derived.definingClass;
  ZELClassI const& superclass = *base.definingClass;
  if (!base.info->isAbstract()) {
    raise(PropertyRedefinedMsgException(name, cls.getUnqualifiedName(),
                                        superclass.getUnqualifiedName()));
  }
  if (!derived.info->isAbstract() && !haveSameAccess(*derived.info, *base.info)) {
    raise(InconsistentAccessAbstractPropMsgException(name, cls.getName(), superclass.getName()));
  }
  if (!haveSameType(*derived.info, *base.info)) {
    raise(PropertyTypeMismatchMsgException(name, cls.getName(), superclass.getName()));
  }
}

/// Whether `added` takes the place of its namesake `existing`. Raises if the two clash.
bool supersedes(PropertyMember const& added, PropertyMember const& existing) {
  ZELClassI const& addedClass = *added.definingClass;
  ZELClassI const& existingClass = *existing.definingClass;
  if (&addedClass == &existingClass) raise(DuplicatePropMsgException(added.info->getName()));

  if (isKnownSubclass(existingClass, addedClass.getName())) {
    checkRedefinition(existing, added);
    return false;
  }
  if (isKnownSubclass(addedClass, existingClass.getName())) {
    checkRedefinition(added, existing);
    return true;
  }

  bool const compatible = (added.info->isAbstract() || existing.info->isAbstract()) &&
                          haveSameAccess(*added.info, *existing.info) &&
                          haveSameType(*added.info, *existing.info);
  if (!compatible) {
    raise(ConflictingSuperClassPropMsgException(added.info->getName(), addedClass.getName(),
                                                existingClass.getName()));
  }
  return !added.info->isAbstract();
}

}  // namespace

void MemberTables::mergeProperty(PropertyMember const& property, bool definedHere) {
  ZELPropInfo const& info = *property.info;
  ZELNameID const name(info.getName());
  if (!definedHere && info.getMemberGetAccess() == MemberAccess::Private) {
    memberNameTable_.findOrInsert(name).privateInherited = true;
  }

  if (definedHere || !isFullyPrivate(info)) {
    PropertyMember const* const existing = propertyTable_.find(name);
    if (existing && !supersedes(property, *existing)) return;
    propertyTable_.put(name, property);
    MemberNameRecord& record = memberNameTable_.findOrInsert(name);
    record.inUse = true;
    record.methodsOnly = false;
  }
  if (info.canContainInterfaces()) objectHoldingProperties_.push_back(property);
}

void MemberTables::checkProperties(ZELClassI& cls) {
  cls.walkHierarchyMembers(&MemberLists::propertyList, [&](PropertyMember const& property) {
    mergeProperty(property, property.definingClass == &cls);
  });
  if (!propertyTable_.empty() && cls.isEnumeration()) {
    raiseMessageError("VELKOR:class:EnumWithProps", Message::ERR_ZELO_PROPS_IN_ENUM, cls.getName());
  }

  std::vector<ZELNameID> names;
  names.reserve(propertyTable_.size());
  for (auto const& [name, property] : propertyTable_) {
    names.push_back(name);
    if (!property.info->isAbstract()) continue;
    abstractByMembers_ = true;
    if (isFullyPrivate(*property.info)) {
      raiseMessageError("VELKOR:class:AbstractPrivateProperty",
                        Message::ERR_ZELO_ABSTRACT_PRIVATE_PROP, cls.getName(), name);
    }
  }

  sortedPropertyNames_ = SortedPropertyNames(std::move(names), cls.propertiesCaseInsensitive());
  if (ZELNameID const* const duplicate = sortedPropertyNames_.findDuplicate()) {
    raise(DuplicateCIPropMsgException(*duplicate, cls.getName()));
  }
}

}  // namespace zelo
