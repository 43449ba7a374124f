// What is saved of an object: the value that its class's custom save gives, or else the properties
// that differ from their defaults. Those defaults are saved once for each class, so that a load
// gives an omitted property the value that it had, whatever the class says by then.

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

/// An object whose end has begun is invalid, and is saved as a deleted one, whose load gives one.
/// Once true it stays so; false may change with any user code that the save runs.
bool isSavedAsDeleted(ZELInterface const& object) {
  return object.isBeingDestroyed() || hasLeftItsClass(object);
}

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

/// The object that a custom save wants saved in place of the one that it was asked about, or null.
ZELInterfacePtr substituteIn(ZELTypedValue const& value) {
  ZELInterfacePtr substitute;
  if (!value.getType()) return substitute;
  attempt(
      [&] { substitute = omGetFirstElementInterface(toHostArray(value.getType(), value).get()); });
  return substitute;
}

}  // namespace

// A handle met again keeps its number, whatever has become of it since: one handle is one thing in
// the set, and what that thing is, the end of the save settles.
RecordNumber Saver::getObjectIndex(ZELInterface* object) {
  ensureBlankRecord(tables_.objects);
  if (!object) return 0;
  if (auto const known = objectNumbers_.find(object); known != objectNumbers_.end()) {
    return known->second;
  }
  if (isSavedAsDeleted(*object)) return 0;

  file_.savedCell().reset();
  auto const& [held, number] = objects_.emplace_back(object, appendRecord(tables_.objects));
  Job const job{held, number, customSaveDepth_};
  objectNumbers_.emplace(object, job.number);
  file_.nesting().shouldPutOff() ? putOff_.push_back(job) : saveObject(job);
  return job.number;
}

void Saver::finish() {
  while (!putOff_.empty()) {
    Job const job = std::move(putOff_.front());
    putOff_.pop_front();
    ScopedValue const depth(customSaveDepth_, job.customSaveDepth);
    saveObject(job);
  }
  settleDeleted();
}

// Any get method, listener or custom save of the set may end an object that was saved before it
// ran, so which objects are saved as deleted is asked once they all have run. Their numbers may be
// in arrays that the host holds already: a record without a class is how the set says "deleted".
void Saver::settleDeleted() {
  for (auto const& [object, number] : objects_) {
    if (!isSavedAsDeleted(*object)) continue;
    ObjectInfo& record = tables_.objects[number];
    // Its parent's children are chained through it.
    record = ObjectInfo{.nextSiblingIndex = record.nextSiblingIndex};
  }
}

void Saver::saveObject(Job const& job) {
  // A save that was put off may come after the object's end has begun: it is not walked, and its
  // record stays blank.
  if (isSavedAsDeleted(*job.object)) return;
  ZELClassI* const cls = classObjectOf(*job.object);
  Nesting::Level const level(file_.nesting(), Nesting::kObject);
  ObjectInfo& record = tables_.objects[job.number];
  // User code runs from here on, and may delete the object and then clear its class, which is kept
  // for the walk. An object keeps its class until its end, and that is settled in finish.
  ZELInterfacePtr const metaClass = cls->metaClassObject();
  ZELNameID const className = cls->getName();
  bool const savesChildren = cls->areChildrenSaved();

  ZELValue word;
  ZELDataTypePtr type;
  bool const isCustom = cls->customSave(job.object, word, type);
  if (type && type->isVELKORArrayType()) qvSetArrayScope(word.as<qvArray*>(), kQvPersistent);
  ZELTypedValue const value(word, type);

  ZELInterfacePtr subject = isCustom ? nullptr : substituteIn(value);
  if (!subject) subject = job.object;
  if (isCustom) {
    record.customSaveValueIndex = saveCustomValue(className, value);
  } else {
    record.propertySetIndex = addPropertySet(*subject);
  }
  record.classIndex = getClassIndex(toClassObject(zeliToClass(metaClass)));
  record.dynamicPropsIndex = addDynamicPropsInfo(*subject);
  if (!isCustom && savesChildren) saveChildren(*subject, record);
}

RecordNumber Saver::saveCustomValue(ZELNameID const& className, ZELTypedValue const& value) {
  RecordNumber number = 0;
  std::optional<Failure> const failure = attemptUserCode([&] {
    ScopedValue const depth(customSaveDepth_, customSaveDepth_ + 1);
    if (customSaveDepth_ > kMaxCustomSaveDepth) raise(RecursiveCustomSaveMsgException(className));

    ZELDataTypePtr const type = value.getType();
    RecordNumber const added = appendRecord(tables_.customSaveValues);
    if (auto const entry = storeValue(file_.getNameIndex(type.getID().c_str()), type, value)) {
      tables_.customSaveValues[added].push_back(*entry);
      number = added;
    }
  });
  if (failure) {
    issueMessageWarning(failure->id.c_str(), Message::WARN_ZELO_SAVE_ERROR, className,
                        failure->text);
  }
  return number;
}

RecordNumber Saver::addPropertySet(ZELInterface& object) {
  ensureBlankRecord(tables_.propertySets);
  ZELClassI const* const cls = classObjectOf(object);
  if (!cls) return 0;

  RecordNumber const number = appendRecord(tables_.propertySets);
  for (PropertyMember const& property : savedProperties(*cls)) {
    if (auto const entry = saveProperty(object, property)) {
      tables_.propertySets[number].push_back(*entry);
    }
  }
  return number;
}

// A property that cannot be read is left out without a word: every dynamic property has one such.
std::optional<Entry> Saver::saveProperty(ZELInterface& object, PropertyMember const& property) {
  std::optional<Entry> entry;
  std::optional<Failure> const failure = attempt([&] {
    PropertyLoan const loan(&object, property.object);
    if (!property.isAlive()) return;
    ZELDataTypePtr const type = property.info->getDataType();
    if (isDefault(*property.info, type, loan.value())) return;
    entry =
        storeValue(file_.getNameIndex(savedName(property, object.getClass())), type, loan.value());
  });
  if (failure && failure->id == Nesting::kTooDeepID) {
    raise(ZELMsgException(failure->id.c_str(), failure->text.c_str()));
  }
  return entry;
}

RecordNumber Saver::addDynamicPropsInfo(ZELInterface const& object) {
  RecordNumber const number = appendRecord(tables_.dynamicPropsLists);
  for (ZELInterfacePtr const& metaObject : collect(object.getDynamicProperties())) {
    ZELPropInfo const* const property = zeliToProp(metaObject);
    if (!property || !isSavedWithObject(*property)) continue;
    RecordNumber const saved = getObjectIndex(metaObject);
    tables_.dynamicPropsLists[number].metaObjects.push_back(saved);
  }
  return number;
}

void Saver::saveChildren(ZELInterface const& parent, ObjectInfo& record) {
  RecordNumber* link = &record.firstChildIndex;
  for (ZELInterfacePtr const& child : collect(childrenOf(&parent))) {
    RecordNumber const number = getObjectIndex(child);
    if (number == 0) continue;
    *link = number;
    link = &tables_.objects[number].nextSiblingIndex;
  }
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
  record.defaults = saveDefaults(*cls);
  return number;
}

QvArrayHolder Saver::saveDefaults(ZELClassI const& cls) {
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
  return prepareForStoring(makeStruct(std::move(defaults)));
}

}  // namespace zelo
