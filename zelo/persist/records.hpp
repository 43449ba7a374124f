#pragma once

// The tables of one saved set, as the blob holds them: records that refer to each other by number.
// docs/saved_format.md has the bytes. Number 0 stands for none, and a table that has any record has
// a blank one there; names start at 1 without that, and stored arrays at 0.
//
// The walks append to the tables while they hold records, hence the deques. The numbers of a set
// that was read are whatever the file said: reach a record only through recordAt.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include <zelo/core/array_holder.hpp>
#include <zelo/core/string.hpp>

namespace zelo {

using RecordNumber = std::uint32_t;

enum class EntryKind : std::uint32_t {
  Text = 0,         ///< The value is a name's number.
  StoredArray = 1,  ///< It is a stored array's.
  Integer = 2,      ///< It is the value itself.
  Object = 3,       ///< It is an object's.
};

/// One saved value.
struct Entry {
  RecordNumber name = 0;  ///< Of the property or, in a custom-save value, of the data type.
  EntryKind kind = EntryKind::Text;
  std::uint32_t value = 0;
};

/// The saved properties of an object, or its custom-save value.
using PVPair = std::vector<Entry>;

struct ClassInfo {
  RecordNumber packageName = 0;
  RecordNumber className = 0;
  std::array<std::uint8_t, 4> reserved = {};
  /// The properties' defaults when the set was saved, as a prepared struct; or none.
  QvArrayHolder defaults;
};

struct ObjectInfo {
  RecordNumber classIndex = 0;
  RecordNumber firstChildIndex = 0;
  RecordNumber nextSiblingIndex = 0;
  RecordNumber customSaveValueIndex = 0;
  RecordNumber propertySetIndex = 0;
  RecordNumber dynamicPropsIndex = 0;
};

struct DynamicPropsInfo {
  /// The properties' meta.DynamicProperty objects.
  std::vector<RecordNumber> metaObjects;
  /// What the old layout has in their place: bare entries, which reading turns into meta-objects.
  PVPair oldEntries;
};

using DataBlock = std::vector<std::uint8_t>;

struct SavedSet {
  /// Whether the set was read from a blob of version 1.0 or 1.2.
  bool isOldLayout = false;
  bool isBlobBigEndian = false;

  std::vector<ZELString> names;
  std::deque<ClassInfo> classes;
  std::deque<PVPair> customSaveValues;
  std::deque<ObjectInfo> objects;
  std::deque<PVPair> propertySets;
  std::deque<DynamicPropsInfo> dynamicPropsLists;
  /// Never made here, but written back as they were read.
  std::vector<DataBlock> dataBlocks;
  /// Values that are kept whole, beside the blob. Any may be none.
  std::vector<QvArrayHolder> storedArrays;
  /// What the cell's second element holds: in an older version, the value that was saved with it.
  QvArrayHolder carriedValue;
};

/// Null for number 0, and for one that the table does not have.
template <class Record>
Record* recordAt(std::deque<Record>& table, RecordNumber number) {
  return number != 0 && number < table.size() ? &table[number] : nullptr;
}

template <class Record>
void ensureBlankRecord(std::deque<Record>& table) {
  if (table.empty()) table.emplace_back();
}

/// Appends an empty record and returns its number.
template <class Record>
RecordNumber appendRecord(std::deque<Record>& table) {
  ensureBlankRecord(table);
  table.emplace_back();
  return static_cast<RecordNumber>(table.size() - 1);
}

}  // namespace zelo
