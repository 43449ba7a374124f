/*
 * Turns the parser's calls into the records of a class. zeloVAPI_NewClass registers a fresh
 * MDefinedClassInfo, and the later calls find it again by name, so the class table entry is the
 * state they share. Changes go through define, which skips a class that is not open for definition
 * and discards one whose step throws; zeloVAPI_DoneWithClassDef closes it. Attributes take the
 * longer way through addAttribute, since evaluating their values can remove the class in mid-call.
 * The meta-object functions at the end need no definition in progress.
 */
#include <string>
#include <string_view>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/classdef/builder.hpp>
#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classdef/errors.hpp>
#include <zelo/classdef/expression.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

constexpr std::string_view kGetPrefix = "get.";
constexpr std::string_view kSetPrefix = "set.";

// Null for a name without a class, for a class that does not come from a file, and for one whose
// definition has ended. The callers do nothing in all three cases.
MDefinedClassInfo* findClassBeingDefined(ZELNameID const& className) {
  MDefinedClassInfo* const info = toMDefinedClassInfo(findDefinedClass(className));
  return info && info->isBeingDefined() ? info : nullptr;
}

/// Runs `step` on the class if it is being defined. A class never survives a failed step.
template <class Step>
void define(ZELNameID const& className, Step step) {
  MDefinedClassInfo* const info = findClassBeingDefined(className);
  if (!info) return;
  try {
    step(*info);
  } catch (...) {
    // By name, because info may dangle by now: a step that evaluates an attribute can already have
    // cost the class its life.
    discardClass(className);
    throw;
  }
}

/// Adds an attribute to the list that `select` picks from the records, if it picks one.
template <class Select>
void addAttribute(ZELNameID const& className, ZELNameID const& metaClass, char const* attribute,
                  char const* text, Select select) {
  define(className, [&](MDefinedClassInfo& info) {
    // Asked before the evaluation, so that a value for an unknown member is never run, and a
    // selector that raises does so before any user code.
    if (!select(info.records())) return;
    QvArrayHolder value =
        evaluateDefaultExpression(quoteAccessValue(metaClass, attribute, text), nullptr);

    // The expression is the user's code, and may have cost the class its life.
    MDefinedClassInfo* const survivor = findClassBeingDefined(className);
    // Selects a second time instead of keeping the first list, whose records may have gone with
    // the old info. Without a survivor the value is dropped.
    if (AttributeList* const list = survivor ? select(survivor->records()) : nullptr) {
      list->push_back({attribute, std::move(value)});
    }
  });
}

AttributeList* attributesOf(MemberRecord* record) { return record ? &record->attributes : nullptr; }

ZELNameID makeClassExpressionName(ZELNameID const& left, ZELClassOperator op,
                                  ZELNameID const& right) {
  std::string const first = left.c_str();
  // For A and B, Or gives "(A|B)" and And gives "A&B". The brackets keep an alternative together
  // when the result becomes an operand in turn: "(A|B)" and C under And give "(A|B)&C".
  std::string const text = op == ZELClassOperator::Or ? '(' + first + '|' + right.c_str() + ')'
                                                      : first + '&' + right.c_str();
  return text.c_str();
}

void announceFolderOf(Mdispatcher& dispatcher, char const* path) {
  std::string folder;
  tolSeparatePathName(path, &folder);
  dispatcher.get_pathctx()->get_toldir_from_fullpath(
      dispatcher.add_name(folder.c_str(), droNAME_PATH));
}

qvArray* metaObjectArray(char const* className) {
  ZELInterface* const metaObject = lookupClassInterfaceByName(className, false);
  if (!metaObject) {
    raiseMessageError("VELKOR:class:NoMetaData", Message::ERR_ZELO_NO_META_DATA, className);
  }
  return omCreateZELOScalarFromInterface(metaObject);
}

}  // namespace

ZELNameID zeloVAPI_NewClass(char const* path, bool /*unused*/) {
  bool inClassFolder = false;
  ZELNameID name = classNameForFilePath(path, &inClassFolder);

  if (ZELClassI* const existing = lookupClassByName(name, false)) {
    MDefinedClassInfo* const info = toMDefinedClassInfo(existing);
    if (!info) raise(AttemptToShadowBuiltinClassMsgException(name));
    // Only the file handle is brought up to date. No new info is registered, so the calls that
    // follow find no class being defined.
    if (existing->isFinalized()) {
      info->getClassFileHandle().refresh();
      return name;
    }
    // Not yet finalised: the old info goes with its records, so that the new parse does not add
    // its members to those of an earlier one and trip over duplicate names.
    discardClass(name);
  }

  Mdispatcher& dispatcher = *Mdispatcher::pDMain;
  announceFolderOf(dispatcher, path);
  int const funcidx = dispatcher.set_hfuncname_to_funcidx(dispatcher.add_name(name.c_str()));
  // The info starts out as being defined, and registering it is what opens the class to the other
  // calls.
  ZELGenericClassI::registerClass(std::make_unique<MDefinedClassInfo>(name, inClassFolder, path));
  dispatcher.clear_FuncidxTuple(funcidx);
  return name;
}

void zeloVAPI_DoneWithClassDef(ZELNameID const& className, bool success) {
  MDefinedClassInfo* const info = findClassBeingDefined(className);
  if (!info) return;
  // Success only clears the flag; the records stay as they are until first use. Afterwards the
  // class takes no more superclasses, members or attributes.
  success ? info->doneDefining() : discardClass(className);
}

void zeloVAPI_NewIsaBaseClass(ZELNameID const& className, char const* superclassName) {
  define(className, [&](MDefinedClassInfo& info) { info.addSuperclassName(superclassName); });
}

void zeloVAPI_NewUsesBaseClass(ZELNameID const&, char const*) {}

ZELNameID zeloVAPI_NewClassExpression(ZELNameID const& className, ZELNameID const& left,
                                      ZELClassOperator op, ZELNameID const& right) {
  ZELNameID expression;
  // Runs through define although no record changes, so that expression stays empty unless the
  // class is being defined.
  define(className,
         [&](MDefinedClassInfo&) { expression = makeClassExpressionName(left, op, right); });
  return expression;
}

void zeloVAPI_NewClassEquals(ZELNameID const&, ZELNameID const&) {}

ZELNameID zeloVAPI_NewProperty(ZELNameID const& className, char const* name, char const* typeName,
                               char const* defaultExpression, bool /*unused*/,
                               char const* getMethod, char const* setMethod) {
  // Made outside the step, so the caller gets the name back even if nothing is recorded.
  ZELNameID property = name;
  define(className, [&](MDefinedClassInfo& info) {
    info.records().addPropertyRecord(
        {{property}, typeNameOrAny(typeName), defaultExpression, getMethod, setMethod});
  });
  return property;
}

ZELNameID zeloVAPI_NewMethod(ZELNameID const& className, char const* name, char const* functionName,
                             bool signatureOnly, int numOutputs, char const** outputTypes,
                             int numInputs, char const** inputTypes, char const** outputNames,
                             char const** inputNames) {
  ZELNameID method = name;
  define(className, [&](MDefinedClassInfo& info) {
    ClassRecords& records = info.records();
    // For "set.Radius" the four characters of the prefix are skipped and "Radius" is passed on as
    // the property. The full name is returned, but no method record is made, so
    // zeloVAPI_NewMethodAttribute finds none for it.
    if (method.view().starts_with(kSetPrefix)) {
      records.recordSetMethod(name + kSetPrefix.size(), functionName);
    } else if (method.view().starts_with(kGetPrefix)) {
      records.recordGetMethod(name + kGetPrefix.size(), functionName);
    } else {
      records.addMethodRecord({{method},
                               functionName,
                               ParameterList(numOutputs, outputTypes, outputNames),
                               ParameterList(numInputs, inputTypes, inputNames),
                               signatureOnly});
    }
  });
  return method;
}

ZELNameID zeloVAPI_NewEvent(ZELNameID const& className, char const* name,
                            char const* /*secondName*/) {
  ZELNameID event = name;
  define(className, [&](MDefinedClassInfo& info) { info.records().addEventRecord({{event}}); });
  return event;
}

ZELNameID zeloVAPI_NewEnumeration(ZELNameID const& className, char const* name,
                                  char const* arguments) {
  ZELNameID member = name;
  define(className,
         [&](MDefinedClassInfo& info) { info.records().addEnumerationRecord(member, arguments); });
  return member;
}

void zeloVAPI_NewClassAttribute(ZELNameID const& className, char const* attribute,
                                char const* value) {
  // No meta-class is named: only the attributes of members may leave out an access's quotes.
  addAttribute(className, {}, attribute, value,
               [](ClassRecords& records) { return &records.classAttributes(); });
}

void zeloVAPI_NewPropAttribute(ZELNameID const& className, ZELNameID const& property,
                               char const* attribute, char const* value) {
  addAttribute(className, metaPropertyClassID(), attribute, value, [&](ClassRecords& records) {
    return attributesOf(records.findPropertyRecord(property));
  });
}

void zeloVAPI_NewMethodAttribute(ZELNameID const& className, ZELNameID const& method,
                                 char const* attribute, char const* value) {
  addAttribute(className, metaMethodClassID(), attribute, value, [&](ClassRecords& records) {
    // The methods without a record are the get and set methods.
    MethodRecord* const record = records.findMethodRecord(method);
    // Unlike for the other members, a missing record is an error here. It is thrown within define,
    // so it also discards the class.
    if (!record) raise(SetGetWithAttributesPropertyMsgException(records.className()));
    return &record->attributes;
  });
}

void zeloVAPI_NewEventAttribute(ZELNameID const& className, ZELNameID const& event,
                                char const* attribute, char const* value) {
  addAttribute(className, metaEventClassID(), attribute, value,
               [&](ClassRecords& records) { return attributesOf(records.findEventRecord(event)); });
}

void zeloVAPI_NewEnumAttribute(ZELNameID const& className, ZELNameID const& member,
                               char const* attribute, char const* value) {
  addAttribute(
      className, metaEnumeratedValueClassID(), attribute, value,
      [&](ClassRecords& records) { return attributesOf(records.findEnumerationRecord(member)); });
}

ZELNameID zeloVAPI_StringToClassID(char const* text) { return text; }

qvArray* zeloVAPI_GetMetaObjectFromString(char const* className) {
  return metaObjectArray(className);
}

qvArray* zeloVAPI_GetMetaObjectFromArray(qvArray* value) {
  ZELClass const* const cls = value && omIsZELO(value) ? omGetArrayClass(value, false) : nullptr;
  // Null and arrays that hold no object end in the same error as a class without meta-data; the
  // message names the array's class, or nothing for null.
  if (!cls) {
    raiseMessageError("VELKOR:class:NoMetaData", Message::ERR_ZELO_NO_META_DATA,
                      value ? qvGetClassName(value) : "");
  }
  return metaObjectArray(cls->getName().c_str());
}

}  // namespace zelo
