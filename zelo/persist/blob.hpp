#pragma once

// Between the tables of a saved set and the saved cell, the one value that the host stores for it.

#include <optional>

#include <zelo/persist/records.hpp>

namespace zelo {

/// The saved cell of `set`, in version 2.0. Raises VELKOR:class:OutOfMemory for a blob of 2 GiB.
QvArrayHolder writeSavedCell(SavedSet const& set);

/// The tables in `cell`, which may be anything; none unless it is a saved cell of sound layout. The
/// numbers inside the records are not checked.
std::optional<SavedSet> readSavedCell(qvArray const* cell);

namespace blob {

inline constexpr std::size_t kHeaderSize = 40;
inline constexpr std::size_t kAlignment = 8;

/// The header's words that are not reserved. Each section ends where the next begins.
enum Word { kNameCount, kClasses, kCustomValues, kObjects, kSets, kLists, kDataBlocks, kWordCount };

/// The slots of the saved cell. The stored arrays are followed by the cell of class defaults.
enum Slot : std::size_t { kBlobSlot, kOldLayoutValueSlot, kFirstStoredArraySlot };

/// The fields of an object record, in their order in the blob.
inline constexpr RecordNumber ObjectInfo::*kObjectFields[] = {
    &ObjectInfo::classIndex,       &ObjectInfo::firstChildIndex,
    &ObjectInfo::nextSiblingIndex, &ObjectInfo::customSaveValueIndex,
    &ObjectInfo::propertySetIndex, &ObjectInfo::dynamicPropsIndex};

static_assert(sizeof(ObjectInfo) == std::size(kObjectFields) * sizeof(RecordNumber));
static_assert(4 + (kWordCount + 2) * sizeof(std::uint32_t) == kHeaderSize);

}  // namespace blob
}  // namespace zelo
