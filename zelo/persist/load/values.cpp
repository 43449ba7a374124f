// From an entry to a typed value, and from a stored array to the value that it was.

#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <zelo/core/exception.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/text.hpp>
#include <zelo/persist/load/loader.hpp>
#include <zelo/types/nested_array_walker.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

/// Gives `out` the value, which is owned, if the type takes it as it would from a write; else
/// releases it. A damaged set may have anything where a type expects something particular, and a
/// value of the wrong kind could hold what the type cannot show, such as a cycle through an object.
bool keepIfValid(ZELTypedValue& out, ZELValue value, ZELDataTypePtr const& type) {
  ZELTypedValue checked(value, type);
  ZELMsgException refusal;
  if (!type->isValueValid(checked, refusal)) return false;
  out.setValueAndType(checked, type);
  checked = ZELTypedValue();
  return true;
}

/// The bits of an integer entry as a value of `type`, which saves such bits itself: none for any
/// other type, which could not have written them.
std::optional<ZELValue> integerAs(std::uint32_t integer, ZELDataType const& type) {
  switch (type.getStorageKind()) {
    case StorageKind::Bool:
      return integer != 0;
    case StorageKind::Int8:
      return static_cast<std::uint8_t>(integer);
    case StorageKind::Int16:
      return static_cast<std::uint16_t>(integer);
    case StorageKind::Int32:
      return integer;
    default:
      return std::nullopt;
  }
}

/// The scalar types whose values a set saves as bits, by the class of their arrays. The set keeps
/// the default of each property as an array of the property's type then, so a default of one of
/// these classes tells what type an integer entry of its property was saved from.
constexpr std::pair<qvClassID, ZELNameID const& (*)()> kIntegerTypes[] = {
    {kQvLogical, &knownName<"logical scalar">}, {kQvChar, &knownName<"char scalar">},
    {kQvInt8, &knownName<"int8 scalar">},       {kQvUint8, &knownName<"uint8 scalar">},
    {kQvInt16, &knownName<"int16 scalar">},     {kQvUint16, &knownName<"uint16 scalar">},
    {kQvInt32, &knownName<"int32 scalar">},     {kQvUint32, &knownName<"uint32 scalar">}};

/// What Loader::savedIntegerType answers: 0 where nothing tells, else one past the type's place in
/// kIntegerTypes.
std::uint8_t integerTypeOfDefault(qvArray const* savedDefault) {
  if (!savedDefault || !qvIsScalar(savedDefault) || qvIsComplex(savedDefault)) return 0;
  for (std::size_t place = 0; place < std::size(kIntegerTypes); ++place) {
    if (savedDefault->get_class_id() == kIntegerTypes[place].first) {
      return static_cast<std::uint8_t>(place + 1);
    }
  }
  return 0;
}

/// Whether a number is a member where `type` is an enumeration, whose values a write can only name.
bool isMemberIfNamed(ZELValue value, ZELDataType const& type) {
  if (!type.isPossibleValuesFinite()) return true;
  auto const* const enumeration = dynamic_cast<EnumerationType const*>(&type);
  return !enumeration || enumeration->isFlagSet() || enumeration->getStringFromValue(value);
}

/// The value that an integer entry was saved as, taken as a write of it would be now.
bool convertSavedInteger(ZELTypedValue& out, std::uint32_t integer, HostType const& saved,
                         ZELDataTypePtr const& type) {
  std::optional<ZELValue> const value = integerAs(integer, *saved.data);
  if (!value || !saved.conversion) return false;
  QvArrayHolder const array(saved.conversion->convertToExternal(*value).as<qvArray*>());
  return array && fromHostArray(out, array.get(), type);
}

/// `savedType` is what Loader::savedIntegerType answered for the entry.
bool convertInteger(ZELTypedValue& out, std::uint32_t integer, ZELDataTypePtr const& type,
                    std::uint8_t savedType) {
  ZELDataType const& now = *type;  // Each use of `type` would find it from its meta-object again.
  // A type is asked for only when it is not the type now, which a name tells as well.
  ZELNameID const* const savedName = savedType ? &kIntegerTypes[savedType - 1].second() : nullptr;
  if (savedName && compareText(now.getName(), savedName->c_str()) != 0) {
    if (HostType const saved = findHostType(*savedName); saved.data) {
      return convertSavedInteger(out, integer, saved, type);
    }
  }
  // Nothing tells, or the type is the same: the bits are read as the type reads them.
  std::optional<ZELValue> const value = integerAs(integer, now);
  return value && isMemberIfNamed(*value, now) && keepIfValid(out, *value, type);
}

bool convertText(ZELTypedValue& out, char const* text, ZELDataTypePtr const& type) {
  if (!text) return false;
  auto const* const fromText =
      ZELTypeRepository::getConversion(knownName<"string">(), type.getID());
  if (!fromText) return fromHostArray(out, owned(qvCreateString(text)).get(), type);
  return keepIfValid(out, fromText->convertToInternal(text), type);
}

}  // namespace

bool fromHostArray(ZELTypedValue& out, qvArray const* array, ZELDataTypePtr const& type) {
  ZELTypeConversion const* const conversion = hostConversionOf(type);
  return conversion && keepIfValid(out, conversion->convertToInternal(array), type);
}

bool Loader::convertSavedValue(ZELTypedValue& out, Entry const& entry, ZELDataTypePtr const& type,
                               qvArray const* defaults) {
  if (!type) return false;
  switch (entry.kind) {
    case EntryKind::Text:
      return convertText(out, file_.getName(entry.value), type);
    case EntryKind::StoredArray: {
      qvArray const* const stored = storedArrayAt(entry.value);
      return stored && fromHostArray(out, restoreStoredArray(stored).get(), type);
    }
    case EntryKind::Integer:
      return convertInteger(out, entry.value, type, savedIntegerType(defaults, entry.name));
    case EntryKind::Object:
      return fromHostArray(out, owned(omCreateZELOScalar(loadObject(entry.value, true))).get(),
                           type);
  }
  return false;
}

std::uint8_t Loader::savedIntegerType(qvArray const* defaults, RecordNumber name) {
  if (!defaults) return 0;
  if (defaults != lastDefaults_) {
    lastSavedIntegerTypes_ = &savedIntegerTypes_[defaults];
    lastDefaults_ = defaults;
  }
  std::vector<std::uint8_t>& known = *lastSavedIntegerTypes_;
  if (name < known.size() && known[name] != kNotYetAsked) return known[name];

  // A number that names nothing is not kept, so that a damaged one cannot make the list long.
  char const* const text = file_.getName(name);
  if (!text) return 0;
  std::uint8_t const found = integerTypeOfDefault(qvGetField_730(defaults, 0, text));
  if (name >= known.size()) known.resize(name + std::size_t{1}, kNotYetAsked);
  known[name] = found;
  return found;
}

bool Loader::collectObjects(Entry const& entry, std::vector<RecordNumber>& found) {
  if (entry.kind == EntryKind::Object) found.push_back(entry.value);
  if (entry.kind != EntryKind::StoredArray) return true;
  return collectObjects(storedArrayAt(entry.value), found);
}

// As restoreSavedValue walks, but for an enumeration's members, which it may not need; and what is
// nested too deeply asks for nothing, since restoring it is refused.
bool Loader::collectObjects(qvArray const* stored, std::vector<RecordNumber>& found) {
  if (auto const words = wordsOf(stored); !words.empty()) {
    if (words[0] != kSavedFormMark) return true;
    if (auto const objects = EncodedArray::objectsOf(stored)) {
      found.insert(found.end(), objects->begin(), objects->end());
    }
    return true;
  }
  if (!stored || !isContainer(stored) || EnumerationForm::isMarked(stored)) return true;
  bool isWhole = true;
  std::optional<Failure> const failure = attempt([&] {
    Nesting::Level const level(file_.nesting(), Nesting::kContainer);
    if (qvArray const* const description = functionHandleDescription(stored)) {
      isWhole = collectObjects(description, found);
      return;
    }
    forEachSlot(stored, [&](std::size_t, qvArray const* inner) {
      isWhole &= collectObjects(inner, found);
    });
  });
  return isWhole && !failure;
}

qvArray const* Loader::storedArrayAt(std::uint32_t number) const {
  return number < tables_.storedArrays.size() ? tables_.storedArrays[number].get() : nullptr;
}

QvArrayHolder Loader::restoreStoredArray(qvArray const* stored) {
  if (Rewritten seen = decodeSeen(stored)) return std::move(*seen);
  // Another opaque type's array that has come back without a class.
  if (stored->get_class_id() == kQvOpaque && qvGetCallbacks(stored).getClassID(stored) == kQvNone) {
    return {};
  }
  Rewritten restored = restoreSavedValue(stored);
  return restored ? std::move(*restored) : QvArrayHolder::sharedCopyOf(stored);
}

Rewritten Loader::restoreSavedValue(qvArray const* value) {
  if (auto const words = wordsOf(value); !words.empty()) {
    if (words[0] != kSavedFormMark || !EncodedArray::objectsOf(value)) return std::nullopt;
    return loadHeterogeneousArray(value);
  }
  if (!value || !isContainer(value)) return std::nullopt;

  Nesting::Level const level(file_.nesting(), Nesting::kContainer);
  if (qvArray const* const description = functionHandleDescription(value)) {
    Rewritten const restored = restoreSavedValue(description);
    return owned(qvSavedStructToFunctionHandle(restored ? restored->get() : description));
  }
  if (EnumerationForm::isMarked(value)) return decodeEnumerationStruct(value);
  return rewriteSlots(value, [&](qvArray const* inner) { return restoreSavedValue(inner); });
}

}  // namespace zelo
