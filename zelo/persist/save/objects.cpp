// What is saved of an object: the value that its class's custom save gives, or else the properties
// that differ from their defaults. Those defaults are saved once for each class, so that a load
// gives an omitted property the value that it had, whatever the class says by then.

#include <zelo/classes/generic/generic_prop.hpp>
#include <zelo/classes/saved_values.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/object_end.hpp>
#include <zelo/core/package.hpp>
#include <zelo/core/prop_info.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/objects/property_access.hpp>
#include <zelo/persist/failures.hpp>
#include <zelo/persist/save/saver.hpp>

namespace zelo {
namespace {

constexpr int kMaxCustomSaveDepth = 500;

/// (class)
using RecursiveCustomSaveMsgException =
    CatalogError<"VELKOR:class:customSaveRecursionLimit", Message::ERR_ZELO_RECURSIVE_CUSTOM_SAVE>;

/// The saved properties of `cls` as they are now; reading one may run code that changes the class.
std::vector<PropertyMember> savedProperties(ZELClassI const& cls) {
  std::vector<PropertyMember> properties;
  cls.walkHierarchyMembers(&MemberLists::propertyList, [&](PropertyMember const& property) {
    if (isSavedWithObject(*property.info)) properties.push_back(property);
  });
  return properties;
}

/// An ancestor's private property carries its class's name, since a subclass may have a namesake.
ZELString savedName(PropertyMember const& property, ZELClass const* objectClass) {
  ZELPropInfo const& info = *property.info;
  bool const isPrivate = info.getMemberGetAccess() == MemberAccess::Private &&
                         info.getMemberSetAccess() == MemberAccess::Private;
  if (!isPrivate || property.definingClass == objectClass) return info.getName();
  return {property.definingClass->getName(), info.getName(), '.'};
}

bool isDefault(ZELPropInfo& property, ZELDataTypePtr const& type, ZELValue value) {
  if (!property.isInitAllowed()) return false;
  QvArrayHolder const initial = toHostArray(type, property.getFactoryDefault());
  return initial && qvIsIdentical(initial.get(), toHostArray(type, value).get());
}

/// Whether `value`, read without a get method, is the array that `object` stores for `property`.
bool isStoredValue(PropertyMember const& property, ZELInterface& object, ZELValue value) {
  if (!property.generic || !property.info->getDataType()->isVELKORArrayType()) return false;
  auto const* const array = value.as<qvArray const*>();
  return array && array == property.generic->getStoredValue(&object).as<qvArray const*>();
}

/// The object that a custom save wants saved in place of the one that it was asked about, or null.
ZELInterfacePtr substituteIn(ZELTypedValue const& value) {
  ZELInterfacePtr substitute;
  if (!value.getType()) return substitute;
  attempt(
      [&] { substitute = omGetFirstElementInterface(toHostArray(value.getType(), value).get()); });
  return substitute;
}

}  // namespace

bool isSavedAsDeleted(ZELInterface const& object) {
  return object.isBeingDestroyed() || hasLeftItsClass(object);
}

void Saver::enterStage(Frame& frame, Stage stage) {
  ObjectInfo& record = tables_.objects[frame.job.number];
  frame.stage = stage;
  frame.item = 0;
  if (frame.isCustom && (stage == Stage::Properties || stage == Stage::Children)) {
    frame.stage = stage == Stage::Properties ? Stage::Class : Stage::Done;
  } else if (stage == Stage::Children && !frame.savesChildren) {
    frame.stage = Stage::Done;
  }

  if (frame.stage == Stage::Properties) {
    record.propertySetIndex = addPropertySet(frame);
  } else if (frame.stage == Stage::DynamicProperties) {
    record.dynamicPropsIndex = addDynamicPropsInfo(frame);
  } else if (frame.stage == Stage::Children) {
    frame.child = frame.subject->getFirstChild();
  }
}

// The set of the frame's subject, which its steps fill one property each (saveProperty); 0 for an
// object without a class.
RecordNumber Saver::addPropertySet(Frame& frame) {
  ensureBlankRecord(tables_.propertySets);
  ZELClassI const* const cls = classObjectOf(*frame.subject);
  if (!cls) return 0;
  frame.propertyClass = cls->metaClassObject();
  frame.propertySet = appendRecord(tables_.propertySets);
  return frame.propertySet;
}

// The list of the frame's subject, which its steps fill one dynamic property each
// (saveDynamicProperty).
RecordNumber Saver::addDynamicPropsInfo(Frame&) { return appendRecord(tables_.dynamicPropsLists); }

// The next saved property of the subject's class as it is now, in the order of its hierarchy.
bool Saver::findProperty(Frame& frame) {
  ZELClassI const* const cls =
      frame.propertyClass ? toClassObject(zeliToClass(frame.propertyClass)) : nullptr;
  if (!cls) return false;
  do {
    frame.property = cls->nextHierarchyMember(&MemberLists::propertyList, frame.place);
  } while (frame.property && !isSavedWithObject(*frame.property->info));
  return frame.property != nullptr;
}

// The next dynamic property of the subject as it has them now. Those reached before lead its list,
// which keeps them in the order in which they were added, with a new one last; one that is gone
// since has only left a gap.
bool Saver::findDynamicProperty(Frame& frame) {
  std::vector<ZELInterfacePtr> const& reached = frame.dynamicProperties;
  std::size_t matched = 0;
  frame.dynamicProperty = nullptr;
  for (ZELInterfacePtr const& property : frame.subject->getDynamicProperties()) {
    while (matched < reached.size() && reached[matched] != property) ++matched;
    if (matched < reached.size()) {
      ++matched;
      continue;
    }
    frame.dynamicProperty = property;
    frame.dynamicProperties.push_back(property);
    return true;
  }
  return false;
}

// The custom save, and with it the object whose properties stand for this one.
void Saver::startObject(Frame& frame) {
  Job const& job = frame.job;
  // An object whose end began before its save is not walked, and its record stays blank.
  if (isSavedAsDeleted(*job.object)) {
    frame.stage = Stage::Done;
    return;
  }
  ZELClassI* const cls = classObjectOf(*job.object);
  // User code runs from here on, and may delete the object and then clear its class, which is kept
  // for the walk. An object keeps its class until its end, and that is settled in finish.
  frame.metaClass = cls->metaClassObject();
  ZELNameID const className = cls->getName();
  frame.savesChildren = cls->areChildrenSaved();

  ZELValue word;
  ZELDataTypePtr type;
  frame.isCustom = cls->customSave(job.object, word, type);
  if (type && type->isVELKORArrayType()) qvSetArrayScope(word.as<qvArray*>(), kQvPersistent);
  ZELTypedValue const value(word, type);

  if (frame.isCustom) {
    saveCustomValue(job.number, className, value);
  } else {
    frame.subject = substituteIn(value);
  }
  if (!frame.subject) frame.subject = job.object;
}

// A value that is stored as an array gets its number, and its entry, once it is prepared: the walk
// reports a failure of that as this does (failValue).
void Saver::saveCustomValue(RecordNumber object, ZELNameID const& className,
                            ZELTypedValue const& value) {
  std::optional<Failure> const failure = attemptUserCode([&] {
    ScopedValue const depth(customSaveDepth_, customSaveDepth_ + 1);
    if (customSaveDepth_ > kMaxCustomSaveDepth) raise(RecursiveCustomSaveMsgException(className));

    ZELDataTypePtr const type = value.getType();
    RecordNumber const added = appendRecord(tables_.customSaveValues);
    RecordNumber const name = file_.getNameIndex(type.getID().c_str());
    if (auto const entry =
            storeValue(name, type, value, ToCustomSaveValue{object, added, name, className})) {
      tables_.customSaveValues[added].push_back(*entry);
      tables_.objects[object].customSaveValueIndex = added;
    }
  });
  if (failure) {
    issueMessageWarning(failure->id.c_str(), Message::WARN_ZELO_SAVE_ERROR, className,
                        failure->text);
  }
}

// A property that cannot be read is left out without a word: every dynamic property has one such.
// Taken by value: the read may run code that adds to the class's lists.
void Saver::saveProperty(Frame& frame, PropertyMember property) {
  ZELInterface& object = *frame.subject;
  // Only a PostGet waits for what the value holds to be saved; any other read ends here, so that a
  // chain does not keep the contexts of every link's read.
  bool const firesPostGet = property.isAlive() && property.info->isListenerGetAllowed();
  std::optional<Entry> entry;
  frame.contexts.emplace();
  std::optional<Failure> const failure = catching([&] {
    PropertyLoan const& loan = frame.loan.emplace(&object, property.object);
    if (!property.isAlive()) return;
    ZELDataTypePtr const type = property.info->getDataType();
    if (isDefault(*property.info, type, loan.value())) return;
    RecordNumber const name = file_.getNameIndex(savedName(property, object.getClass()));
    entry = storeValue(name, type, loan.value(), ToPropertySet{frame.propertySet, name},
                       isStoredValue(property, object, loan.value()));
  });
  if (failure && failure->id == Nesting::kTooDeepID) {
    raise(ZELMsgException(failure->id.c_str(), failure->text.c_str()));
  }
  if (entry) tables_.propertySets[frame.propertySet].push_back(*entry);
  if (!firesPostGet) {
    frame.loan.reset();
    frame.contexts.reset();
  }
}

void Saver::saveDynamicProperty(Frame& frame, ZELInterface* metaObject) {
  ZELPropInfo const* const property = zeliToProp(metaObject);
  if (!property || !isSavedWithObject(*property)) return;
  RecordNumber const saved = numberObject(metaObject);
  RecordNumber const list = tables_.objects[frame.job.number].dynamicPropsIndex;
  tables_.dynamicPropsLists[list].metaObjects.push_back(saved);
}

// The children are followed as they are when each is reached, since the save of one may move
// another: the first child, then the next sibling of the child saved last, once its save is over.
// One that has left the parent ends the chain, and so does one chained before, which only a move
// can make.
void Saver::followChild(Frame& frame) {
  if (!frame.isChildSaved) return;
  frame.isChildSaved = false;
  ZELInterfacePtr next = frame.child->getNextSibling();
  if (next && next->getParent().get() != frame.subject.get()) next = nullptr;
  frame.child = std::move(next);
}

void Saver::saveChild(Frame& frame) {
  RecordNumber const number = numberObject(frame.child);
  frame.isChildSaved = true;
  if (number == 0) return;
  if (chained_[number]) {
    frame.child = nullptr;
    frame.isChildSaved = false;
    return;
  }
  chained_[number] = true;
  ObjectInfo& record = tables_.objects[frame.job.number];
  (frame.lastChild ? tables_.objects[frame.lastChild].nextSiblingIndex : record.firstChildIndex) =
      number;
  frame.lastChild = number;
}

RecordNumber Saver::getClassIndex(ZELClassI* cls) {
  ensureBlankRecord(tables_.classes);
  if (!cls) return 0;
  ZELInterface* const metaObject = cls->metaClassObject();
  if (auto const known = classes_.find(metaObject); known != classes_.end()) {
    return known->second.number;
  }

  RecordNumber const number = appendRecord(tables_.classes);
  classes_.emplace(metaObject, KnownClass{metaObject, number, {}});
  ClassInfo& record = tables_.classes[number];
  record.className = file_.getNameIndex(cls->getUnqualifiedName());
  if (ZELPackage const* const package = cls->getPackage()) {
    record.packageName = file_.getNameIndex(package->getNameID().c_str());
  }
  saveDefaults(*cls, number);
  return number;
}

void Saver::saveDefaults(ZELClassI const& cls, RecordNumber number) {
  Fields defaults;
  for (PropertyMember const& property : savedProperties(cls)) {
    if (!property.isAlive() || !property.info->isInitAllowed()) continue;
    ZELString const name = savedName(property, &cls);
    file_.getNameIndex(name);
    attempt([&] {
      ZELPropInfo& info = *property.info;
      QvArrayHolder value = toHostArray(info.getDataType(), info.getFactoryDefault());
      if (value) defaults.emplace_back(name, std::move(value));
    });
  }
  beginHookedValue(makeStruct(std::move(defaults)), ToClassDefaults{number});
}

}  // namespace zelo
