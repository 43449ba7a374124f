#pragma once

#include <string>
#include <vector>

#include <zelo/classes/member.hpp>
#include <zelo/classes/method_table.hpp>
#include <zelo/classes/property_names.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/hash_map.hpp>
#include <zelo/core/iterator.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

/// What a name means in a class, for the host's first question about `object.name`.
struct MemberNameRecord {
  /// The bridge's answer to that question, which it keeps here. A persistent array, or none.
  mutable QvArrayHolder cachedMetaData;
  bool privateInherited = false;  ///< An inherited property of this name has private get access.
  bool inUse = false;             ///< It names a property, a method or an enumeration member.
  bool enumMember = false;
  /// Only a method has the name: no property, not even a superclass's private one, which that
  /// superclass's code still means by it. Methods are not recorded at all in a class whose property
  /// names may be abbreviated or ignore case, since their names might yet stand for a property.
  bool methodsOnly = false;
};

using MemberNameHashMap = NameIDHashMap<MemberNameRecord>;

/// The members that are in force in a class, its own and the inherited ones, by name.
///
/// What the `find` operations answer is good until the tables are rebuilt; null means none.
class MemberTables {
 public:
  /// Enters the members of `cls` and its ancestors in the empty tables, and raises the first clash
  /// among them. What was entered before that stays.
  void fill(ZELClassI& cls);
  void clear();

  PropertyMember const* findProperty(ZELNameID const& name) const {
    return ifAlive(propertyTable_.find(name));
  }
  EventMember const* findEvent(ZELNameID const& name) const {
    return ifAlive(eventTable_.find(name));
  }
  EnumMember const* findEnumeration(ZELNameID const& name) const {
    return ifAlive(enumerationTable_.find(name));
  }
  /// A record that is found has `inUse` or `privateInherited` set.
  MemberNameRecord const* findMemberName(ZELNameID const& name) const {
    return memberNameTable_.find(name);
  }
  /// The name that `text` is, or the null name if the dictionary has none. A host asks for the
  /// same member again and again, so the last text that named a member here is kept with its name
  /// until the tables are cleared.
  ZELNameID queryMemberName(char const* text) const;
  MethodTable const& methodTable() const { return methodTable_; }
  SortedPropertyNames const& sortedPropertyNames() const { return sortedPropertyNames_; }

  /// The meta-objects of all properties and of all methods, in no set order. Without `publicOnly`
  /// the methods are those that the class itself may call.
  ZELIterator getAllProperties() const;
  ZELIterator getAllMethods(bool publicOnly) const;

  /// The properties in which an instance can hold other objects, private inherited ones too.
  std::vector<PropertyMember> const& objectHoldingProperties() const {
    return objectHoldingProperties_;
  }

  /// Whether a property or a method is left abstract.
  bool abstractByMembers() const { return abstractByMembers_; }
  bool hasPublicSubsref() const { return hasPublicSubsref_; }
  bool hasPublicSubsasgn() const { return hasPublicSubsasgn_; }
  /// Whether that subsasgn is chosen by its first argument.
  bool subsasgnFirstArgDispatch() const { return subsasgnFirstArgDispatch_; }

 private:
  template <class MemberType>
  static MemberType const* ifAlive(MemberType const* member) {
    return member && member->isAlive() ? member : nullptr;
  }

  // The steps of fill. The first two are in property_merge.cpp.
  void checkProperties(ZELClassI& cls);
  void mergeProperty(PropertyMember const& property, bool definedHere);
  void inheritMethod(ZELClassI const& cls, MethodMember const& method);
  void checkMethods(ZELClassI const& cls);
  void inheritEvent(ZELClassI const& cls, EventMember const& event);
  void buildEnumerationTable(ZELClassI const& cls);
  void checkDuplicateMemberNames() const;

  NameIDHashMap<PropertyMember> propertyTable_{201};
  MemberNameHashMap memberNameTable_{201};
  MethodTable methodTable_;
  NameIDHashMap<EventMember> eventTable_{51};
  NameIDHashMap<EnumMember> enumerationTable_{51};
  SortedPropertyNames sortedPropertyNames_;
  std::vector<PropertyMember> objectHoldingProperties_;
  mutable std::string lastMemberText_;
  mutable ZELNameID lastMemberName_;
  bool abstractByMembers_ = false;
  bool hasPublicSubsref_ = false;
  bool hasPublicSubsasgn_ = false;
  bool subsasgnFirstArgDispatch_ = false;
};

}  // namespace zelo
