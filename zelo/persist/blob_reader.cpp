// A saved cell is untrusted. Every byte comes through one cursor that knows what is left, and a
// count is tested against that before anything is allocated for it.

#include <algorithm>
#include <span>

#include <zelo/persist/blob.hpp>

namespace zelo {
namespace {

using namespace blob;
using Bytes = std::span<std::uint8_t const>;

/// Ends the reading of a cell that is not what it claims to be.
struct Malformed {};

// Unwinds from any depth of the reading. Only readSavedCell catches it, so the methods between
// need neither report a failure nor undo what they have filled.
void require(bool condition) {
  if (!condition) throw Malformed();
}

class BlobReader {
 public:
  BlobReader(Bytes blob, SavedSet& set) : blob_(blob), set_(set) {}

  // The cursor only moves forward, so a section starts where the one before it stopped, and the
  // header supplies just its end. The layout and byte order that readHeader() finds govern
  // everything after it.
  void read() {
    readHeader();
    readNames();
    section(set_.classes, header_[kCustomValues]);
    section(set_.customSaveValues, header_[kObjects]);
    section(set_.objects, header_[kSets]);
    section(set_.propertySets, header_[kLists]);
    section(set_.dynamicPropsLists, header_[kDataBlocks]);
    section(set_.dataBlocks, blob_.size());
  }

  bool hasDefaultsCell() const { return hasDefaultsCell_; }

 private:
  // Any version but these three is taken to have the current layout.
  void readHeader() {
    Bytes const start = take(4);
    auto const isVersion = [&](int minor) { return start[0] == 1 && start[1] == minor; };
    set_.isOldLayout = isVersion(0) || isVersion(2);
    hasDefaultsCell_ = !isVersion(0) && !isVersion(1);
    // Must be set before the first word(), which puts its digits together in this order.
    set_.isBlobBigEndian = start[2] != 0;

    for (std::uint32_t& value : header_) value = word();
    // The version bytes and the seven words end at byte 32, so this passes over the 8 reserved
    // bytes up to 40.
    take(kHeaderSize - position_);
  }

  void readNames() {
    // Read as signed, so a count with its top bit set yields no names.
    for (auto left = static_cast<std::int32_t>(header_[kNameCount]); left > 0; --left) {
      Bytes const rest = blob_.subspan(position_);
      // Without a terminator, find() gives the end of the blob, the size asked for is one more
      // than what is left, and take() refuses it.
      Bytes const text = take(std::ranges::find(rest, 0) - rest.begin() + 1);
      set_.names.emplace_back(reinterpret_cast<char const*>(text.data()));
    }
    skipPadding();
  }

  template <class Table>
  void section(Table& table, std::size_t end) {
    require(end <= blob_.size());
    // Each record takes at least one word, so the loop ends. An `end` that the cursor has already
    // reached leaves the table empty.
    while (position_ < end) {
      read(table.emplace_back());
      skipPadding();
    }
  }

  void read(ClassInfo& record) {
    record.packageName = word();
    record.className = word();
    // Together with the two words this makes 16 bytes, which is what the writer's 12 bytes come to
    // once padded.
    Bytes const rest = take(8);
    record.reserved = set_.isOldLayout ? std::array{rest[0], rest[1], rest[3], rest[4]}
                                       : std::array{rest[0], rest[1], rest[2], rest[3]};
  }

  void read(PVPair& entries, bool hasUnusedWord = false) {
    entries.resize(count(hasUnusedWord ? 16 : 12));
    for (Entry& entry : entries) {
      entry.name = word();
      if (hasUnusedWord) word();
      entry.kind = EntryKind{word()};
      entry.value = word();
    }
  }

  void read(ObjectInfo& record) {
    for (auto const field : kObjectFields) record.*field = word();
  }

  void read(DynamicPropsInfo& list) {
    if (set_.isOldLayout) return read(list.oldEntries, true);
    list.metaObjects.resize(count(4));
    for (RecordNumber& object : list.metaObjects) object = word();
  }

  void read(DataBlock& block) {
    Bytes const content = take(word());
    block.assign(content.begin(), content.end());
  }

  /// The number of items of that size that follow.
  std::size_t count(std::size_t itemSize) {
    std::size_t const items = word();
    // Dividing avoids the overflow that a product could have. With 40 bytes left and items of 12,
    // a count of 3 passes and 4 is refused.
    require(items <= left() / itemSize);
    return items;
  }

  std::uint32_t word() {
    Bytes const digits = take(4);
    std::uint32_t value = 0;
    // The most significant digit goes in first. The bytes 1, 2, 0, 0 give 513 in a little-endian
    // blob and 0x01020000 in a big-endian one.
    for (int i = 0; i < 4; ++i) value = value << 8 | digits[set_.isBlobBigEndian ? i : 3 - i];
    return value;
  }

  void skipPadding() { take((kAlignment - position_ % kAlignment) % kAlignment); }

  Bytes take(std::size_t size) {
    // Tested before the cursor moves, so position_ never passes the end and left() cannot wrap
    // around.
    require(size <= left());
    position_ += size;
    return blob_.subspan(position_ - size, size);
  }

  std::size_t left() const { return blob_.size() - position_; }

  Bytes blob_;
  SavedSet& set_;
  std::size_t position_ = 0;
  std::array<std::uint32_t, kWordCount> header_ = {};
  bool hasDefaultsCell_ = true;
};

Bytes blobOf(qvArray const* cell) {
  require(cell && qvIsCell(cell) && !qvIsEmpty(cell));
  qvArray const* const bytes = qvGetCell_730(cell, kBlobSlot);
  require(bytes && bytes->get_class_id() == kQvUint8 && !qvIsComplex(bytes));
  // The span points into the cell's own array, which must stay alive while the reader runs.
  return {qvGetData<std::uint8_t>(bytes), qvGetNumberOfElements(bytes)};
}

void readDefaults(qvArray const* cell, std::deque<ClassInfo>& classes) {
  if (!cell || qvIsEmpty(cell)) return;
  require(qvIsCell(cell) && qvGetNumberOfElements(cell) >= classes.size());
  // Record 0 gets no defaults, but its slot still counts, so that slot k belongs to class k.
  for (std::size_t k = 1; k < classes.size(); ++k) {
    qvArray const* const defaults = qvGetCell_730(cell, k);
    require(!defaults || qvIsStruct(defaults));
    classes[k].defaults = QvArrayHolder::sharedCopyOf(defaults);
  }
}

}  // namespace

std::optional<SavedSet> readSavedCell(qvArray const* cell) {
  try {
    SavedSet set;
    BlobReader reader(blobOf(cell), set);
    reader.read();

    std::size_t end = qvGetNumberOfElements(cell);
    qvArray const* const carried =
        end > kOldLayoutValueSlot ? qvGetCell_730(cell, kOldLayoutValueSlot) : nullptr;
    if (carried && !qvIsEmpty(carried)) set.carriedValue = QvArrayHolder::sharedCopyOf(carried);
    if (reader.hasDefaultsCell()) {
      require(end > kFirstStoredArraySlot);
      // The defaults are in the last slot, and lowering `end` keeps them out of the loop below. Of
      // 5 slots, slot 4 holds the defaults and slots 2 and 3 are stored arrays.
      readDefaults(qvGetCell_730(cell, --end), set.classes);
    }
    for (std::size_t slot = kFirstStoredArraySlot; slot < end; ++slot) {
      set.storedArrays.push_back(QvArrayHolder::sharedCopyOf(qvGetCell_730(cell, slot)));
    }
    return set;
  } catch (Malformed const&) {
    return std::nullopt;
  }
}

}  // namespace zelo
