// Properties get first the defaults that were saved with their class and then their saved values,
// both through their set methods. A value that the object cannot take is a miss: nothing is said,
// but the class's load hook gets a struct of all the values in place of the object.

#include <algorithm>

#include <zelo/classes/generic/dynamic_prop.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/objects/object.hpp>
#include <zelo/persist/load/loader.hpp>
#include <zelo/types/nested_array_walker.hpp>
#include <zelo/types/reference_kinds.hpp>

namespace zelo {

std::optional<PropertyMember> loadableProperty(ZELInterface const& object, char const* savedName) {
  return loadableProperty(object, splitQualifiedName(savedName));
}

std::optional<PropertyMember> loadableProperty(ZELInterface const& object,
                                               QualifiedName const& savedName) {
  ZELClassI* cls = classObjectOf(object);
  auto const& [className, name] = savedName;
  if (cls && !className.isNULL()) {
    Ancestor const* const ancestor = cls->ancestry().find(className);
    cls = ancestor ? ancestor->cls : nullptr;
  }
  PropertyMember const* const property = cls ? cls->memberTables().findProperty(name) : nullptr;
  if (!property || property->info->isStatic()) return std::nullopt;
  return *property;
}

namespace {

/// Calls `visit` with the name and the value of each field of `defaults` that has one.
template <class Visit>
void forEachDefault(qvArray const* defaults, Visit visit) {
  for (int field = 0; defaults && field < qvGetNumberOfFields(defaults); ++field) {
    qvArray const* const value = qvGetFieldByNumber_730(defaults, 0, field);
    if (value) visit(qvGetFieldNameByNumber(defaults, field), value);
  }
}

/// Sets a property of whatever type from a host array.
void setFromArray(ZELInterface& object, ZELInterfacePtr const& property, qvArray const* array) {
  ZELPropInfo const* const info = zeliToProp(property);
  ZELTypedValue value;
  if (info && fromHostArray(value, array, info->getDataType())) {
    asObject(&object)->setPropertyValueUnchecked(property, value);
  }
}

/// Whether the property stores what a write of an array or an object entry gives it just as it is
/// given, unless a set method takes it.
bool takesAsGiven(PropertyMember const& property, Entry const& entry) {
  return (entry.kind == EntryKind::Object || entry.kind == EntryKind::StoredArray) &&
         property.generic && property.generic->takesArraysAsGiven();
}

}  // namespace

void Loader::restoreDefault(RecordNumber number, char const* name, qvArray const* saved) {
  attempt([&] {
    QvArrayHolder const value = restoreStoredArray(saved);
    if (!keepsObject(number)) return;
    // Held: a set method may delete the object, and a request from it then lets the record's go.
    ZELInterfacePtr const object = progress_[number].object;
    std::optional<PropertyMember> const property = loadableProperty(*object, name);
    if (property && property->generic) setFromArray(*object, property->object, value.get());
  });
}

bool Loader::restoreProperty(RecordNumber number, Entry const& entry, qvArray const* defaults) {
  ZELInterfacePtr const object = progress_[number].object;
  std::optional<PropertyMember> const property = loadableProperty(*object, savedName(entry.name));
  if (!property) return false;

  bool isSet = false;
  std::optional<Failure> const failure = attempt([&] {
    if (takesAsGiven(*property, entry)) {
      isSet = restoreArray(number, *property, entry);
      return;
    }
    ZELTypedValue value;
    if (!convertSavedValue(value, entry, property->info->getDataType(), defaults)) return;
    if (!keepsObject(number)) return;
    asObject(object)->setPropertyValueUnchecked(property->object, value);
    isSet = true;
  });
  if (failure && failure->id == Nesting::kTooDeepID && object->getClass()) {
    warnClassError(object->getClass()->getUnqualifiedName(), *failure);
  }
  return isSet;
}

// The value objects that a property's value holds are copied by an ordinary write, with all that
// they hold: a chain of them, each in the last one's property, would load in the square of its
// length. Nothing but the loader can hold those that the set refers to once, so the loader hands
// them over, and the property takes the value as it is, through the same write. What anybody else
// holds is copied as ever.
bool Loader::restoreArray(RecordNumber number, PropertyMember const& property, Entry const& entry) {
  QvArrayHolder value;
  if (entry.kind == EntryKind::Object) {
    value = owned(omCreateZELOScalar(loadObject(entry.value, true)));
  } else if (qvArray const* const stored = storedArrayAt(entry.value)) {
    value = restoreStoredArray(stored);
  } else {
    return false;
  }
  if (!keepsObject(number)) return false;
  ZELInterfacePtr const object = progress_[number].object;
  ZELDataTypePtr const type = property.info->getDataType();
  if (value && isHeldByValueAlone(value.get())) {
    asObject(object)->setPropertyValueHandedOver(property.object, type,
                                                 zeloTakeArrayAsInternal(value.release()));
    return true;
  }
  ZELTypedValue converted;
  if (!fromHostArray(converted, value.get(), type)) return false;
  asObject(object)->setPropertyValueUnchecked(property.object, converted);
  return true;
}

bool Loader::isHeldByValueAlone(qvArray const* value) const {
  std::vector<RecordNumber> const& handedOver = frames_.back().handedOver;
  return std::ranges::all_of(objectsInside(value), [&](ZELInterface const* inside) {
    if (inside->isHandle() || inside->isBeingDestroyed()) return true;
    bool const isRecords = std::ranges::any_of(
        handedOver, [&](RecordNumber held) { return progress_[held].object.get() == inside; });
    return static_cast<ZELInterfaceI const*>(inside)->referenceCount() == 1 + int{isRecords};
  });
}

QvArrayHolder Loader::toStruct(PVPair const& entries, qvArray const* defaults) {
  Fields fields;
  auto const add = [&](char const* savedName, auto makeValue) {
    attempt([&] {
      ZELNameID const name = splitQualifiedName(savedName).unqualified;
      QvArrayHolder value = makeValue();
      if (value && !name.isNULL()) fields.emplace_back(name, std::move(value));
    });
  };

  ZELDataTypePtr const any(knownName<"any">());
  for (Entry const& entry : entries) {
    add(file_.getName(entry.name), [&] {
      ZELTypedValue value;
      return convertSavedValue(value, entry, any, defaults) ? toHostArray(any, value)
                                                            : QvArrayHolder();
    });
  }
  forEachDefault(defaults, [&](char const* name, qvArray const* saved) {
    add(name, [&] { return restoreStoredArray(saved); });
  });
  if (fields.empty()) return owned(qvCreateStructMatrix_730(1, 1, 0, nullptr));
  return makeStruct(std::move(fields));
}

void Loader::restoreDynamicProperty(RecordNumber number, RecordNumber metaObject) {
  ZELString const className = progress_[number].object->getClass()->getUnqualifiedName();
  auto const failure = attemptUserCode([&] { attachDynamicProperty(number, metaObject); });
  if (failure) warnClassError(className, *failure);
}

// Split once for the load: each object of a class asks for the same names, twice for each value.
QualifiedName const& Loader::savedName(RecordNumber name) {
  // A damaged set can give a number past the table, which names nothing, as 0 does.
  if (!file_.getName(name)) name = 0;
  if (name >= splitNames_.size()) splitNames_.resize(name + 1);
  std::optional<QualifiedName>& split = splitNames_[name];
  if (!split) split = splitQualifiedName(file_.getName(name));
  return *split;
}

bool Loader::isDynamicProperty(RecordNumber metaObject) {
  LoadedClass const* const saved = classOfObject(metaObject);
  return saved && saved->qualifiedName == metaDynamicPropertyClassID();
}

// The property was saved as an object of its own, a meta.DynamicProperty, which gives up its info.
void Loader::attachDynamicProperty(RecordNumber number, RecordNumber metaObject) {
  if (!isDynamicProperty(metaObject)) return;
  ZELInterfacePtr const loaded = getObject(metaObject);
  if (standsForDeleted(metaObject) || !keepsObject(number)) return;
  ZELInterfacePtr const holder = progress_[number].object;
  ZELInterface& object = *holder;
  auto* const info = dynamic_cast<ZELGenericDynamicPropI*>(zeliToProp(loaded));
  if (!info || *orEmpty(info->getName()) == '\0') return;
  ZELDataTypePtr const type = info->getDataType();

  // The constructor or the load hook may have made the property already; it then takes the value
  // as from anybody, so that an access that its maker chose holds.
  if (ZELInterfacePtr const existing = object.getDynamicProperty(info->getName())) {
    QvArrayHolder const value = toHostArray(type, info->getStoredValue(nullptr));
    ZELTypedValue converted;
    if (fromHostArray(converted, value.get(), zeliToProp(existing)->getDataType())) {
      object.setPropertyValue(ZELGetPublicClient(), existing, converted);
    }
  } else {
    object.addDynamicProperty(info);
    loaded->setInstanceData(metaDynamicPropertyClassID(), nullptr);
  }
}

}  // namespace zelo
