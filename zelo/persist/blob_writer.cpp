/*
 * Turns a SavedSet into the saved cell. One writer goes over the set twice, first to measure the
 * blob and collect the section offsets, then to fill an array of exactly that size. The set must
 * not change between the two runs, or offsets and size would no longer fit. The blob then goes
 * into a cell with the carried value, the stored arrays and, last, the class defaults, which is
 * where readSavedCell looks for them.
 */
#include <algorithm>
#include <limits>

#include <zelo/persist/blob.hpp>
#include <zelo/persist/saved_forms.hpp>

namespace zelo {
namespace {

using namespace blob;

/// Writes a blob into zeroed memory or, given none, only measures it. The first run finds the
/// offsets that the second writes into the header.
class BlobWriter {
 public:
  explicit BlobWriter(SavedSet const& set) : set_(set) {}

  std::size_t writeTo(std::uint8_t* out) {
    out_ = out;
    position_ = 0;

    writeHeader();
    // The extra byte is the terminator, by which the reader finds the end of a name.
    for (ZELString const& name : set_.names) bytes(name.c_str(), name.view().size() + 1);
    pad();
    // The sections must come in the order in which BlobReader::read() takes them, since it finds
    // each start by running on from the previous section.
    section(kClasses, set_.classes);
    section(kCustomValues, set_.customSaveValues);
    section(kObjects, set_.objects);
    section(kSets, set_.propertySets);
    section(kLists, set_.dynamicPropsLists);
    section(kDataBlocks, set_.dataBlocks);
    return position_;
  }

 private:
  void writeHeader() {
    std::uint8_t const start[] = {2, 0, set_.isBlobBigEndian, 0};
    bytes(start, sizeof start);
    header_[kNameCount] = set_.names.size();
    // In the measuring run the offsets are still zero here; section() fills them in later, for the
    // second run to write.
    for (std::size_t const value : header_) word(value);
    // Jumps from byte 32 to 40 and leaves the reserved bytes zero.
    position_ = kHeaderSize;
  }

  template <class Table>
  void section(Word offset, Table const& table) {
    header_[offset] = position_;
    for (auto const& record : table) {
      write(record);
      pad();
    }
  }

  void write(ClassInfo const& record) {
    word(record.packageName);
    word(record.className);
    bytes(record.reserved.data(), record.reserved.size());
  }

  void write(PVPair const& entries) {
    word(entries.size());
    for (Entry const& entry : entries) {
      word(entry.name);
      word(static_cast<std::uint32_t>(entry.kind));
      word(entry.value);
    }
  }

  void write(ObjectInfo const& record) {
    for (auto const field : kObjectFields) word(record.*field);
  }

  void write(DynamicPropsInfo const& list) {
    word(list.metaObjects.size());
    for (RecordNumber const object : list.metaObjects) word(object);
  }

  void write(DataBlock const& block) {
    word(block.size());
    bytes(block.data(), block.size());
  }

  void word(std::size_t value) {
    std::uint8_t digits[4];
    // Keeps the low 32 bits. The size test in makeBlob() comes before anything is really written,
    // so the offsets and lengths that reach the blob fit.
    for (int i = 0; i < 4; ++i) digits[i] = static_cast<std::uint8_t>(value >> (8 * i));
    if (set_.isBlobBigEndian) std::ranges::reverse(digits);
    bytes(digits, sizeof digits);
  }

  void bytes(void const* source, std::size_t count) {
    if (out_) std::copy_n(static_cast<std::uint8_t const*>(source), count, out_ + position_);
    position_ += count;
  }

  // Rounds up to a multiple of 8 without writing: 13 becomes 16, and 16 stays.
  void pad() { position_ = (position_ + kAlignment - 1) / kAlignment * kAlignment; }

  SavedSet const& set_;
  std::array<std::size_t, kWordCount> header_ = {};
  std::uint8_t* out_ = nullptr;
  std::size_t position_ = 0;
};

QvArrayHolder makeBlob(SavedSet const& set) {
  BlobWriter writer(set);
  std::size_t const size = writer.writeTo(nullptr);
  if (size > std::size_t{std::numeric_limits<std::int32_t>::max()}) raiseOutOfMemory();

  QvArrayHolder bytes = owned(qvCreateNumericMatrix_730(size, 1, kQvUint8));
  writer.writeTo(qvGetData<std::uint8_t>(bytes.get()));
  return bytes;
}

QvArrayHolder makeDefaultsCell(std::deque<ClassInfo> const& classes) {
  std::vector<QvArrayHolder> defaults;
  for (ClassInfo const& record : classes) {
    // A class without defaults still gets a slot, an empty struct, so that positions in the cell
    // match class numbers.
    defaults.push_back(record.defaults ? record.defaults : makeStruct({}));
  }
  return makeCellColumn(std::move(defaults));
}

}  // namespace

QvArrayHolder writeSavedCell(SavedSet const& set) {
  std::vector<QvArrayHolder> slots(kFirstStoredArraySlot);
  slots[kBlobSlot] = makeBlob(set);
  // The slot exists even when there is no carried value, so that stored arrays start at slot 2.
  slots[kOldLayoutValueSlot] = set.carriedValue;
  slots.insert(slots.end(), set.storedArrays.begin(), set.storedArrays.end());
  slots.push_back(makeDefaultsCell(set.classes));
  return makeCellColumn(std::move(slots));
}

}  // namespace zelo
