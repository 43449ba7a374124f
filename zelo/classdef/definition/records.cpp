#include <cstddef>
#include <string>

#include <zelo/classdef/definition/records.hpp>
#include <zelo/classdef/errors.hpp>

namespace zelo {

ZELNameID typeNameOrAny(char const* typeName) {
  return typeName && *typeName ? ZELNameID(typeName) : knownName<"any">();
}

ParameterList::ParameterList(int count, char const* const* typeTexts,
                             char const* const* nameTexts) {
  for (int i = 0; i < count; ++i) {
    types.push_back(typeNameOrAny(typeTexts ? typeTexts[i] : nullptr));
    if (nameTexts) names.emplace_back(nameTexts[i]);
  }
}

void ClassRecords::addPropertyRecord(PropertyRecord record) {
  checkNotClassName(record.name);
  checkMemberNameFree(record.name);
  propertyRecords_.append(std::move(record));
}

void ClassRecords::addMethodRecord(MethodRecord record) {
  checkMemberNameFree(record.name);
  methodRecords_.append(std::move(record));
}

void ClassRecords::addEventRecord(EventRecord record) {
  checkNotClassName(record.name);
  checkMemberNameFree(record.name);
  eventRecords_.append(std::move(record));
}

void ClassRecords::addEnumerationRecord(ZELNameID const& name, char const* arguments) {
  checkNotClassName(name);
  checkMemberNameFree(name);
  EnumerationRecord record{{name}, arguments};
  if (!record.argumentText.isEmpty())
    record.argumentText = ('{' + std::string(arguments) + '}').c_str();
  enumerationRecords_.append(std::move(record));
}

void ClassRecords::recordGetMethod(ZELNameID const& property, char const* functionName) {
  PropertyRecord* const record = findPropertyRecord(property);
  if (!record) raise(GetFunctionInvalidPropMsgException(property, className_));
  recordAccessor(record->getMethodName, "get", property, functionName);
}

void ClassRecords::recordSetMethod(ZELNameID const& property, char const* functionName) {
  PropertyRecord* const record = findPropertyRecord(property);
  if (!record) raise(SetFunctionInvalidPropMsgException(property, className_));
  recordAccessor(record->setMethodName, "set", property, functionName);
}

void ClassRecords::recordAccessor(ZELString& accessor, char const* kind, ZELNameID const& property,
                                  char const* functionName) const {
  if (static_cast<char const*>(accessor) != nullptr) {
    // The message names the method by at most this much of the property's name.
    constexpr std::size_t kNameCut = 256;
    ZELString const shown(property.view().substr(0, kNameCut));
    raise(DuplicateMethodMsgException(ZELString(kind, shown, '.'), className_));
  }
  accessor = functionName;
}

void ClassRecords::checkNotClassName(ZELNameID const& name) const {
  if (name == className_) raise(MemberWithClassNameMsgException(className_));
}

void ClassRecords::checkMemberNameFree(ZELNameID const& name) {
  if (findMethodRecord(name)) raise(DuplicateMethodMsgException(name, className_));
  if (findPropertyRecord(name)) raise(DuplicatePropMsgException(name));
  if (findEventRecord(name)) raise(DuplicateEventMsgException(name, className_));
}

}  // namespace zelo
