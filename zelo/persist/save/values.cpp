// How a value is saved: in its entry if it is small, else as a stored array, in which every object
// array and function handle is replaced by its saved form.

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/host_hooks.hpp>
#include <zelo/classes/saved_values.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/persist/save/saver.hpp>
#include <zelo/types/nested_array_walker.hpp>
#include <zelo/types/reference_kinds.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

std::optional<std::uint32_t> integerOf(StorageKind kind, ZELValue value) {
  switch (kind) {
    case StorageKind::Bool:
      return value.as<bool>();
    case StorageKind::Int8:
      return value.as<std::uint8_t>();
    case StorageKind::Int16:
      return value.as<std::uint16_t>();
    case StorageKind::Int32:
      return value.as<std::uint32_t>();
    default:
      return std::nullopt;
  }
}

/// `value` as the host wants it stored.
QvArrayHolder throughHostHook(QvArrayHolder value) {
  zeloConvertArrayToExternalInPlace(value.get());
  qvArray* const replacement = callPostLoadObjectFcn(value.get());
  return replacement == value.get() ? std::move(value) : owned(replacement);
}

/// Whether a copy of `object` holds what it saves: a copy takes the copyable properties alone.
bool isCopiedWhole(ZELInterface const& object) {
  ZELClassI const* const cls = classObjectOf(object);
  bool isWhole = cls != nullptr;
  if (cls) {
    cls->walkHierarchyMembers(&MemberLists::propertyList, [&](PropertyMember const& property) {
      if (isSavedWithObject(*property.info) && !property.info->isCopyAllowed()) isWhole = false;
    });
  }
  return isWhole;
}

}  // namespace

std::optional<Entry> Saver::storeValue(RecordNumber name, ZELDataTypePtr const& type,
                                       ZELValue value, bool isStored) {
  if (!type) return std::nullopt;
  switch (type->getVelFormat()) {
    case ZELVelFormat::Array:
      if (QvArrayHolder array = toHostArray(type, value)) {
        QvArrayHolder prepared = isStored && isEncodedAsItStands(array.get())
                                     ? encodeArray(array.get(), true)
                                     : prepareForStoring(std::move(array));
        tables_.storedArrays.push_back(std::move(prepared));
        return Entry{name, EntryKind::StoredArray,
                     static_cast<RecordNumber>(tables_.storedArrays.size() - 1)};
      }
      break;
    case ZELVelFormat::Object:
      return Entry{name, EntryKind::Object, numberObject(value.as<ZELInterface*>())};
    case ZELVelFormat::Text:
      if (auto const* toText =
              ZELTypeRepository::getConversion(knownName<"string">(), type.getID())) {
        auto const* const text = toText->convertToExternal(value).as<char const*>();
        if (text) return Entry{name, EntryKind::Text, file_.getNameIndex(text)};
      }
      break;
    case ZELVelFormat::Integer:
      if (auto const integer = integerOf(type->getStorageKind(), value)) {
        return Entry{name, EntryKind::Integer, *integer};
      }
      break;
  }
  return std::nullopt;
}

// An array of objects goes through the host's hook as a copy, for which each value object is
// copied, and each copy holds copies of what its properties hold: a chain would be copied again at
// each link. Without a hook that must see it, that copy is only encoded and dropped, and numbering
// a stored array's own objects as copies gives the same records, as long as a copy would take every
// saved property. Any other array still goes through the conversion, which shows the host's own
// handles in it to the host.
bool Saver::isEncodedAsItStands(qvArray const* array) const {
  if (hasPostLoadObjectFcn() || !omIsZELO(array) || isOpaqueMetaDataArray(array)) return false;
  ZELClassI* const cls = toClassObject(omGetArrayClass(array, true));
  return cls && !cls->isEnumeration() &&
         std::ranges::all_of(objectElements(array), [](ZELInterfacePtr const& element) {
           return !element || element->isHandle() || isCopiedWhole(*element);
         });
}

QvArrayHolder Saver::prepareForStoring(QvArrayHolder value) {
  value = throughHostHook(std::move(value));
  return prepareSavedValue(value.get()).value_or(std::move(value));
}

Rewritten Saver::prepareSavedValue(qvArray const* value) {
  if (!value) return std::nullopt;
  if (omIsZELO(value)) return encodeArray(value);
  bool const isFunctionHandle = value->get_class_id() == kQvFunctionHandle && !qvIsEmpty(value);
  if (!isFunctionHandle && !isContainer(value)) return std::nullopt;

  Nesting::Level const level(file_.nesting(), Nesting::kContainer);
  if (isFunctionHandle) {
    QvArrayHolder const description = owned(qvFunctionHandleToSavedStruct(value));
    return makeFunctionHandleForm(prepareSavedValue(description.get()).value_or(description));
  }
  return rewriteSlots(value, [&](qvArray const* inner) { return prepareSavedValue(inner); });
}

QvArrayHolder Saver::encodeArray(qvArray const* array, bool asCopies) {
  file_.savedCell().reset();
  ZELClassI* const cls = toClassObject(omGetArrayClass(array, true));
  return cls && cls->isEnumeration() ? encodeEnumerationArray(*cls, array)
                                     : encodeByNumbers(array, asCopies);
}

QvArrayHolder Saver::encodeByNumbers(qvArray const* array, bool asCopies) {
  EncodedArray encoded;
  encoded.dimensions.assign(array->get_dimensions(),
                            array->get_dimensions() + qvGetNumberOfDimensions(array));
  for (ZELInterfacePtr const& element : objectElements(array)) {
    encoded.objects.push_back(asCopies ? numberAsCopy(element) : numberObject(element));
  }
  encoded.objects.resize(qvGetNumberOfElements(array));
  encoded.classIndex = getClassIndex(toClassObject(omGetArrayClass(array, true)));
  return encoded.toColumn();
}

QvArrayHolder Saver::encodeEnumerationArray(ZELClassI& cls, qvArray const* array) {
  qvArray const* const underlying = omGetUnderlyingArray(array);
  EnumerationForm form;
  form.classIndex = getClassIndex(&cls);
  form.builtinClassIndex =
      getClassIndex(toClassObject(ZELClass::getClass(qvGetClassName(underlying))));
  form.valueIndices = owned(qvCreateNumericArray_730(qvGetNumberOfDimensions(underlying),
                                                     underlying->get_dimensions(), kQvUint32));

  std::unordered_map<ZELNameID, std::uint32_t> places;
  bool isComplete = true;
  for (std::size_t i = 0; i < qvGetNumberOfElements(underlying); ++i) {
    ZELNameID const name = cls.getEnumerationName(array, i);
    if (name.isNULL()) {
      isComplete = false;
      continue;
    }
    auto const [place, isNew] = places.try_emplace(name, form.values.size());
    if (isNew) {
      form.values.push_back(encodeMember(cls, name));
      form.valueNames.push_back(file_.getNameIndex(name.c_str()));
    }
    qvGetData<std::uint32_t>(form.valueIndices.get())[i] = place->second;
  }

  // The form has no way to say "no member": such an element loads as the first one.
  if (!isComplete) {
    issueMessageWarning("VELKOR:class:InvalidEnum", Message::WARN_ZELO_SAVE_ERROR, cls.getName(),
                        formatCatalogMessage(Message::ERR_ZELO_INVALID_ENUM, cls.getName()));
  }
  return form.toStruct();
}

// Once for each member, since each copy of a value object would be an object of its own.
QvArrayHolder Saver::encodeMember(ZELClassI& cls, ZELNameID const& name) {
  auto& members = classes_.at(cls.metaClassObject()).encodedMembers;
  if (auto const known = members.find(name); known != members.end()) return known->second;

  ZELEnumInfo* const member = zeliToEnum(cls.getEnumeration(name));
  qvArray const* const value = member ? member->getValue() : nullptr;
  QvArrayHolder const stored =
      value ? throughHostHook(QvArrayHolder::sharedCopyOf(value)) : QvArrayHolder();
  if (!stored) raiseInvalidHandle();
  return members.emplace(name, encodeByNumbers(stored.get())).first->second;
}

}  // namespace zelo
