// A class's members: adding them, finding them by name, and visiting them.

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/generic/generic_prop.hpp>
#include <zelo/classes/meta_objects.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/event_info.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/core/visitor.hpp>

namespace zelo {
namespace {

/// Makes `object`, which stands for `info`, the last member of `list`.
template <class MemberType, class Info>
void append(ZELClassI& cls, MemberList<MemberType>& list, ZELInterfacePtr const& object,
            Info* info) {
  linkMetaObject(*list.object, object);
  if (!info) return;
  MemberType member;
  member.object = object;
  member.info = info;
  member.definingClass = &cls;
  if constexpr (std::is_same_v<MemberType, PropertyMember>) {
    member.generic = dynamic_cast<ZELGenericPropI*>(info);
  }
  list.members.push_back(std::move(member));
}

/// The meta-object that `create` makes for `info`. If it makes none, `info` is disposed of as that
/// object would have done it.
template <class Info, class Create>
ZELInterfacePtr takeOver(Info* info, Create const& create) {
  ScopeExit dispose([&] {
    if (info && info->isDestructible()) delete info;
  });
  ZELInterfacePtr object = create();
  dispose.dismiss();
  return object;
}

template <class MemberType>
void remove(MemberList<MemberType>& list, ZELInterface const* object) {
  std::erase_if(list.members, [&](MemberType const& member) { return member.object == object; });
}

ZELInterfacePtr objectOf(auto const* member) { return member ? member->object : ZELInterfacePtr(); }

// Whether a member is the one that its name reaches.

bool isEffective(MemberTables const& tables, PropertyMember const& property) {
  PropertyMember const* const inForce = tables.findProperty(property.info->getName());
  return inForce && inForce->info == property.info;
}

bool isEffective(MemberTables const& tables, MethodMember const& method) {
  MethodEntry const& entry = tables.methodTable().lookup(method.info->getName());
  return entry.privateAccessMethods().contains(method.object);
}

bool isEffective(MemberTables const& tables, EventMember const& event) {
  EventMember const* const inForce = tables.findEvent(event.info->getName());
  return inForce && inForce->info == event.info;
}

/// Shows `visitor` the meta-objects or the infos, whichever it takes, of one kind of member: all of
/// them, or with `effectiveIn` those that are in force there.
template <class MemberType, class Shown>
void visit(ZELClassI const& cls, MemberList<MemberType> MemberLists::*list,
           ZELVisitor<Shown>* visitor, MemberTables const* effectiveIn = nullptr) {
  cls.walkHierarchyMembers(list, [&](MemberType const& member) {
    if (effectiveIn && !isEffective(*effectiveIn, member)) return;
    if constexpr (std::is_same_v<Shown, ZELInterface*>) {
      visitor->visit(member.object);
    } else {
      visitor->visit(member.info);
    }
  });
}

}  // namespace

// ---- Adding ----

void ZELClassI::createMemberLists() {
  auto const create = [&](ZELInterfacePtr& list, ZELNameID const& listClass) {
    if (list) return;
    ZELInterfacePtr object = createTreeNodeObject(*findDefinedClass(listClass));
    linkMetaObject(*metaClassObject_, object);
    list = std::move(object);
  };
  create(lists_.propertyList.object, metaPropertyListClassID());
  create(lists_.methodList.object, metaMethodListClassID());
  create(lists_.eventList.object, metaEventListClassID());
  create(lists_.enumeratedValueList.object, metaEnumeratedValueListClassID());
}

ZELClassI& ZELClassI::metaPropertyClass() const {
  ZELClassI* const metaClass =
      customMetaClassInfo_ ? lookupClassByName(customMetaClassInfo_->getMetaPropertyClassID(), true)
                           : findDefinedClass(metaPropertyClassID());
  if (!metaClass) raiseUndefinedCustomMetaClass(customMetaClassName_);
  return *metaClass;
}

void ZELClassI::addProperty(ZELPropInfo* info) {
  ZELInterfacePtr const object = takeOver(
      info, [&] { return createMetaObject(metaPropertyClass(), metaPropertyClassID(), info); });
  createMemberLists();
  append(*this, lists_.propertyList, object, info);
}

void ZELClassI::addMethod(ZELMethodInfo* info) {
  ZELInterfacePtr const object =
      takeOver(info, [&] { return createMetaObject(metaMethodClassID(), info); });
  createMemberLists();
  append(*this, lists_.methodList, object, info);
}

void ZELClassI::addEvent(ZELEventInfo* info) {
  ZELInterfacePtr const object =
      takeOver(info, [&] { return createMetaObject(metaEventClassID(), info); });
  createMemberLists();
  append(*this, lists_.eventList, object, info);
}

void ZELClassI::addEnumeration(ZELEnumInfo* info) {
  ZELInterfacePtr const object =
      takeOver(info, [&] { return createMetaObject(metaEnumeratedValueClassID(), info); });
  createMemberLists();
  append(*this, lists_.enumeratedValueList, object, info);
}

void ZELClassI::addExtendedCPPMethod(ZELNameID const& name, MemberAccess access, bool hidden) {
  addMethod(makeExtendedCPPMethodInfo(*this, name, access, hidden, /*isStatic=*/false).release());
}

void ZELClassI::addStaticExtendedCPPMethod(ZELNameID const& name, MemberAccess access,
                                           bool hidden) {
  addMethod(makeExtendedCPPMethodInfo(*this, name, access, hidden, /*isStatic=*/true).release());
}

void ZELClassI::addMember(ZELInterfacePtr const& member) {
  ZELClass const* const kind = member ? member->getClass() : nullptr;
  if (!kind) return;
  createMemberLists();
  ZELClassI* const formerClass = toClassObject(zeliClassOfMember(member));
  auto const move = [&](auto list, auto* info) {
    if (formerClass) remove(formerClass->lists_.*list, member);
    append(*this, lists_.*list, member, info);
  };
  if (kind->getName() == metaPropertyClassID()) {
    move(&MemberLists::propertyList, zeliToProp(member));
  } else if (kind->getName() == metaMethodClassID()) {
    move(&MemberLists::methodList, zeliToMethod(member));
  } else if (kind->getName() == metaEventClassID()) {
    move(&MemberLists::eventList, zeliToEvent(member));
  }
}

// ---- Finding ----

ZELInterfacePtr ZELClassI::getProperty(ZELNameID const& name) {
  return objectOf(memberTables().findProperty(name));
}

ZELInterfacePtr ZELClassI::getEvent(ZELNameID const& name) {
  return objectOf(memberTables().findEvent(name));
}

ZELInterfacePtr ZELClassI::getEnumeration(ZELNameID const& name) {
  return objectOf(memberTables().findEnumeration(name));
}

ZELMethodListI const* ZELClassI::getConstructors() { return getLocalMethods(unqualifiedName_); }

ZELMethodListI const* ZELClassI::getLocalMethods(ZELNameID const& name) {
  return &memberTables().methodTable().lookup(name).localMethods();
}

ZELMethodListI const* ZELClassI::getPrivateAccessMethods(ZELNameID const& name) {
  return &memberTables().methodTable().lookup(name).privateAccessMethods();
}

ZELMethodListI const* ZELClassI::getProtectedAccessMethods(ZELNameID const& name) {
  return &memberTables().methodTable().lookup(name).protectedAccessMethods();
}

ZELMethodListI const* ZELClassI::getPublicAccessMethods(ZELNameID const& name) {
  return &memberTables().methodTable().lookup(name).publicAccessMethods();
}

bool ZELClassI::listsMethod(ZELInterface const* method) const {
  // A list of those still to ask, since diamonds make many paths to one subclass.
  std::vector<ZELClassI const*> classes{this};
  for (std::size_t i = 0; i < classes.size(); ++i) {
    if (classes[i]->tables_.methodTable().lists(method)) return true;
    for (ZELClassI const* const subclass : classes[i]->subclasses_) {
      if (std::ranges::find(classes, subclass) == classes.end()) classes.push_back(subclass);
    }
  }
  return false;
}

std::vector<ZELNameID> ZELClassI::getPropertyNamesWithPrefix(char const* prefix) {
  return memberTables().sortedPropertyNames().withPrefix(prefix);
}

PropertyMatch findClassMemberByName(ZELClassI& cls, char const* name) {
  MemberTables const& tables = cls.memberTables();
  ZELNameID exact = ZELDictionary::queryNameID(name);
  PropertyMember const* const property = tables.findProperty(exact);
  if (property || !(cls.propertyTruncationAllowed() || cls.propertiesCaseInsensitive())) {
    return {.property = property, .name = std::move(exact)};
  }
  auto const [found, ambiguous] =
      tables.sortedPropertyNames().search(name, cls.propertyTruncationAllowed());
  return {.property = tables.findProperty(found), .name = found, .ambiguous = ambiguous};
}

ZELNameID ZELClassI::getEnumerationName(qvArray const* value, std::size_t index) {
  // While the members are being made, every value passes for one.
  if (!finalized_) return knownName<"ok">();
  return enumLookup_ ? enumLookup_->lookupName(value, index) : ZELNameID();
}

char const* ZELClassI::getEnumerationNameString(qvArray const* value, std::size_t index) {
  // The text outlasts this handle: the lookup holds the name too.
  ZELNameID const name = enumLookup_ ? enumLookup_->lookupName(value, index) : ZELNameID();
  return name.view().empty() ? "[]" : name.c_str();
}

// ---- Listing and visiting ----

ZELIterator ZELClassI::getProperties() {
  finalizeClass();
  return childrenOf(lists_.propertyList.object);
}

ZELIterator ZELClassI::getMethods() {
  finalizeClass();
  return childrenOf(lists_.methodList.object);
}

ZELIterator ZELClassI::getEvents() {
  finalizeClass();
  return childrenOf(lists_.eventList.object);
}

ZELIterator ZELClassI::getEnumerations() {
  finalizeClass();
  return childrenOf(lists_.enumeratedValueList.object);
}

void ZELClassI::visitProperties(ZELVisitor<ZELInterface*>* visitor) {
  visit(*this, &MemberLists::propertyList, visitor);
}

void ZELClassI::visitProperties(ZELVisitor<ZELPropInfo*>* visitor) {
  visit(*this, &MemberLists::propertyList, visitor);
}

void ZELClassI::visitMethods(ZELVisitor<ZELInterface*>* visitor) {
  visit(*this, &MemberLists::methodList, visitor);
}

void ZELClassI::visitMethods(ZELVisitor<ZELMethodInfo*>* visitor) {
  visit(*this, &MemberLists::methodList, visitor);
}

void ZELClassI::visitEvents(ZELVisitor<ZELInterface*>* visitor) {
  visit(*this, &MemberLists::eventList, visitor);
}

void ZELClassI::visitEvents(ZELVisitor<ZELEventInfo*>* visitor) {
  visit(*this, &MemberLists::eventList, visitor);
}

void ZELClassI::visitEffectiveProperties(ZELVisitor<ZELInterface*>* visitor) const {
  visit(*this, &MemberLists::propertyList, visitor, &tables_);
}

void ZELClassI::visitEffectiveProperties(ZELVisitor<ZELPropInfo*>* visitor) const {
  visit(*this, &MemberLists::propertyList, visitor, &tables_);
}

void ZELClassI::visitEffectiveMethods(ZELVisitor<ZELInterface*>* visitor) const {
  visit(*this, &MemberLists::methodList, visitor, &tables_);
}

void ZELClassI::visitEffectiveMethods(ZELVisitor<ZELMethodInfo*>* visitor) const {
  visit(*this, &MemberLists::methodList, visitor, &tables_);
}

void ZELClassI::visitEffectiveEvents(ZELVisitor<ZELInterface*>* visitor) const {
  visit(*this, &MemberLists::eventList, visitor, &tables_);
}

void ZELClassI::visitEffectiveEvents(ZELVisitor<ZELEventInfo*>* visitor) const {
  visit(*this, &MemberLists::eventList, visitor, &tables_);
}

}  // namespace zelo
