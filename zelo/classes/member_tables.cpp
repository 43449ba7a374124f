#include <utility>

#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/member_tables.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/event_info.hpp>
#include <zelo/core/text.hpp>

namespace zelo {

void MemberTables::fill(ZELClassI& cls) {
  checkProperties(cls);
  cls.walkHierarchyMembers(&MemberLists::methodList,
                           [&](MethodMember const& method) { inheritMethod(cls, method); });
  checkMethods(cls);
  cls.walkHierarchyMembers(&MemberLists::eventList,
                           [&](EventMember const& event) { inheritEvent(cls, event); });
  buildEnumerationTable(cls);
  checkDuplicateMemberNames();
}

namespace {

/// A comparison without a length first: names are short, and this is asked at every `object.name`.
bool isSameText(std::string const& kept, char const* text) {
  char const* left = kept.c_str();
  while (*left != '\0' && *left == *text) ++left, ++text;
  return *left == *text;
}

}  // namespace

ZELNameID MemberTables::queryMemberName(char const* text) const {
  if (!lastMemberName_.isNULL() && isSameText(lastMemberText_, text)) return lastMemberName_;
  ZELNameID name = ZELDictionary::queryNameID(text);
  if (!name.isNULL() && memberNameTable_.find(name)) {
    lastMemberText_ = text;
    lastMemberName_ = name;
  }
  return name;
}

void MemberTables::clear() {
  lastMemberName_ = {};
  lastMemberText_.clear();
  propertyTable_.clear();
  memberNameTable_.clear();
  methodTable_.clear();
  eventTable_.clear();
  enumerationTable_.clear();
  sortedPropertyNames_ = {};
  forgetRememberedGroups();
  objectHoldingProperties_.clear();
  abstractByMembers_ = hasPublicSubsref_ = hasPublicSubsasgn_ = subsasgnFirstArgDispatch_ = false;
}

void MemberTables::inheritMethod(ZELClassI const& cls, MethodMember const& method) {
  ZELNameID const name(method.info->getName());
  bool const definedHere = method.definingClass == &cls;
  // Neither a constructor is inherited, nor a method that would pass for one.
  if (!definedHere &&
      (name.view() == method.definingClass->getUnqualifiedName() || name == cls.getName())) {
    return;
  }

  if (method.info->getMemberAccess() == MemberAccess::Public) {
    if (name == knownName<"subsref">()) hasPublicSubsref_ = true;
    if (name == knownName<"subsasgn">()) {
      hasPublicSubsasgn_ = true;
      subsasgnFirstArgDispatch_ = method.info->isFirstArgDispatch();
    }
  }
  methodTable_.addMethod(name, method, definedHere);

  if (cls.propertyTruncationAllowed() || cls.propertiesCaseInsensitive()) return;
  MemberNameRecord& record = memberNameTable_.findOrInsert(name);
  if (record.inUse) return;
  record.inUse = true;
  // A superclass's private property of the name is what that superclass's code means by it.
  record.methodsOnly = !record.privateInherited;
}

void MemberTables::checkMethods(ZELClassI const& cls) {
  methodTable_.forEach([&](ZELNameID const&, MethodEntry const& entry) {
    if (entry.checkDefinitions(cls.getName())) abstractByMembers_ = true;
  });
}

void MemberTables::inheritEvent(ZELClassI const& cls, EventMember const& event) {
  ZELNameID const name(event.info->getName());
  if (eventTable_.find(name)) raise(DuplicateEventMsgException(name, cls.getName()));
  eventTable_.put(name, event);
}

void MemberTables::buildEnumerationTable(ZELClassI const& cls) {
  cls.memberLists().enumeratedValueList.forEach([&](EnumMember const& member) {
    ZELNameID const name(member.info->getName());
    if (enumerationTable_.find(name)) raise(DuplicateEnumMsgException(name, cls.getName()));
    enumerationTable_.put(name, member);
    MemberNameRecord& record = memberNameTable_.findOrInsert(name);
    record.inUse = record.enumMember = true;
    record.methodsOnly = false;
  });
}

void MemberTables::checkDuplicateMemberNames() const {
  auto const refuse = [](auto const& table, ZELNameID const& name, char const* id, Message text) {
    if (table.find(name)) raiseMessageError(id, text, name);
  };
  for (auto const& [name, property] : propertyTable_) {
    refuse(eventTable_, name, "VELKOR:class:duplicateNamePropEvent",
           Message::ERR_ZELO_DUPLICATE_NAME_PROP_EVENT);
    refuse(enumerationTable_, name, "VELKOR:class:duplicateNamePropEnum",
           Message::ERR_ZELO_DUPLICATE_NAME_PROP_ENUM);
  }
  methodTable_.forEach([&](ZELNameID const& name, MethodEntry const&) {
    refuse(eventTable_, name, "VELKOR:class:duplicateNameMethodEvent",
           Message::ERR_ZELO_DUPLICATE_NAME_METH_EVENT);
    refuse(enumerationTable_, name, "VELKOR:class:duplicateNameMethodEnum",
           Message::ERR_ZELO_DUPLICATE_NAME_METH_ENUM);
  });
  for (auto const& [name, event] : eventTable_) {
    refuse(enumerationTable_, name, "VELKOR:class:duplicateNameEventEnum",
           Message::ERR_ZELO_DUPLICATE_NAME_EVENT_ENUM);
  }
}

ZELIterator MemberTables::getAllProperties() const {
  std::vector<ZELInterfacePtr> objects;
  objects.reserve(propertyTable_.size());
  for (auto const& [name, property] : propertyTable_) objects.push_back(property.object);
  return enumerate(std::move(objects));
}

ZELIterator MemberTables::getAllMethods(bool publicOnly) const {
  std::vector<ZELInterfacePtr> objects;
  methodTable_.forEach([&](ZELNameID const&, MethodEntry const& entry) {
    for (MethodMember const& method :
         publicOnly ? entry.publicAccessMethods() : entry.privateAccessMethods()) {
      objects.push_back(method.object);
    }
  });
  return enumerate(std::move(objects));
}

}  // namespace zelo
