// From an entry to a typed value, and from a stored array to the value that it was.

#include <zelo/core/exception.hpp>
#include <zelo/core/object_array.hpp>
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

bool convertInteger(ZELTypedValue& out, std::uint32_t integer, ZELDataTypePtr const& type) {
  auto const give = [&](ZELValue value) { return keepIfValid(out, value, type); };
  switch (type->getStorageKind()) {
    case StorageKind::Bool:
      return give(integer != 0);
    case StorageKind::Int8:
      return give(static_cast<std::uint8_t>(integer));
    case StorageKind::Int16:
      return give(static_cast<std::uint16_t>(integer));
    case StorageKind::Int32:
      return give(integer);
    default:
      return type.getID() == knownName<"any">() &&
             give(owned(qvCreateDoubleScalar(integer)).release());
  }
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

bool Loader::convertSavedValue(ZELTypedValue& out, Entry const& entry, ZELDataTypePtr const& type) {
  if (!type) return false;
  switch (entry.kind) {
    case EntryKind::Text:
      return convertText(out, file_.getName(entry.value), type);
    case EntryKind::StoredArray: {
      qvArray const* const stored = storedArrayAt(entry.value);
      return stored && fromHostArray(out, restoreStoredArray(stored).get(), type);
    }
    case EntryKind::Integer:
      return convertInteger(out, entry.value, type);
    case EntryKind::Object:
      return fromHostArray(out, owned(omCreateZELOScalar(loadObject(entry.value, true))).get(),
                           type);
  }
  return false;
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
