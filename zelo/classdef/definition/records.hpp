#pragma once

// What the parser has handed over of one class, as it came. Only the names of the members are
// checked here.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include <zelo/classdef/definition/attributes.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/core/string.hpp>

namespace zelo {

/// The name of the type, or "any" for null and for the empty text.
ZELNameID typeNameOrAny(char const* typeName);

struct MemberRecord {
  ZELNameID name;
  AttributeList attributes = {};
};

/// Each text is null if the file gives none.
struct PropertyRecord : MemberRecord {
  ZELNameID typeName;
  ZELString defaultExpression;
  ZELString getMethodName;
  ZELString setMethodName;

  /// Also true for an empty expression.
  bool hasDefault() const { return static_cast<char const*>(defaultExpression) != nullptr; }
};

/// The inputs or the outputs of a method.
struct ParameterList {
  /// Either array may be null, and so may each type.
  ParameterList(int count, char const* const* typeTexts, char const* const* nameTexts);

  std::vector<ZELNameID> types;
  std::vector<ZELNameID> names;  ///< One for each type, or none at all.
};

struct MethodRecord : MemberRecord {
  ZELString functionName;
  ParameterList outputs;
  ParameterList inputs;
  bool signatureOnly;  ///< The body, if there is one, is a file of the class folder.
};

struct EventRecord : MemberRecord {};

struct EnumerationRecord : MemberRecord {
  ZELString argumentText;  ///< A cell array of the constructor's arguments, or empty.
};

/// The records of one kind, in the order of the file.
template <class Record>
class RecordList {
 public:
  void append(Record record) {
    records_.push_back(std::move(record));
    ScopeExit undo([this] { records_.pop_back(); });
    positions_.try_emplace(records_.back().name, records_.size() - 1);
    undo.dismiss();
  }

  /// The first record of that name, good until the next is appended; or null.
  Record* find(ZELNameID const& name) {
    auto const found = positions_.find(name);
    return found == positions_.end() ? nullptr : &records_[found->second];
  }

  bool empty() const { return records_.empty(); }
  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }

 private:
  std::vector<Record> records_;
  std::unordered_map<ZELNameID, std::size_t> positions_;
};

class ClassRecords {
 public:
  /// `className` is without its package.
  explicit ClassRecords(ZELNameID className) : className_(std::move(className)) {}

  ZELNameID const& className() const { return className_; }

  void addSuperclassName(ZELNameID name) { superclassNames_.push_back(std::move(name)); }

  /// These raise if the name is that of a method, a property or an event and, but for a method, if
  /// it is that of the class. Clashes with enumeration members are left to the class object.
  void addPropertyRecord(PropertyRecord record);
  void addMethodRecord(MethodRecord record);
  void addEventRecord(EventRecord record);
  void addEnumerationRecord(ZELNameID const& name, char const* arguments);

  /// These raise if there is no such property, or if it has that accessor already.
  void recordGetMethod(ZELNameID const& property, char const* functionName);
  void recordSetMethod(ZELNameID const& property, char const* functionName);

  PropertyRecord* findPropertyRecord(ZELNameID const& name) { return propertyRecords_.find(name); }
  MethodRecord* findMethodRecord(ZELNameID const& name) { return methodRecords_.find(name); }
  EventRecord* findEventRecord(ZELNameID const& name) { return eventRecords_.find(name); }
  EnumerationRecord* findEnumerationRecord(ZELNameID const& name) {
    return enumerationRecords_.find(name);
  }

  AttributeList& classAttributes() { return classAttributes_; }
  std::vector<ZELNameID> const& superclassNames() const { return superclassNames_; }
  RecordList<PropertyRecord> const& propertyRecords() const { return propertyRecords_; }
  RecordList<MethodRecord> const& methodRecords() const { return methodRecords_; }
  RecordList<EventRecord> const& eventRecords() const { return eventRecords_; }
  RecordList<EnumerationRecord> const& enumerationRecords() const { return enumerationRecords_; }

 private:
  void checkNotClassName(ZELNameID const& name) const;
  void checkMemberNameFree(ZELNameID const& name);
  void recordAccessor(ZELString& accessor, char const* kind, ZELNameID const& property,
                      char const* functionName) const;

  ZELNameID className_;
  std::vector<ZELNameID> superclassNames_;
  AttributeList classAttributes_;
  RecordList<PropertyRecord> propertyRecords_;
  RecordList<MethodRecord> methodRecords_;
  RecordList<EventRecord> eventRecords_;
  RecordList<EnumerationRecord> enumerationRecords_;
};

}  // namespace zelo
