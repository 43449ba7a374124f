/*
 * Copies a save in depth and spoils the copy in two stages, both steered by the input's bytes. The
 * blob in the saved set's first cell is taken apart into names and tables, edited, and written
 * anew with offsets that fit. After that, arrays anywhere in the copy are replaced through slots,
 * the blob's own among them. The blob has to come first: its parser checks nothing, and the second
 * stage may leave anything in its place.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include <fuzz/support/damage.hpp>

namespace zelo::fuzz {
namespace {

using standin::Value;
using standin::Values;
using Words = std::vector<std::uint32_t>;

/// Mostly the number of a record that may exist.
std::uint32_t chooseWord(Choices& choices) {
  static constexpr std::uint32_t kExtremes[] = {0xDD000000, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF,
                                                0x40000000, 0x15555556, 0x10000,    0x100};
  // 13 gives 5, 200 gives 40 and 243 gives 0x7FFFFFFF. An exhausted input gives 0.
  std::uint8_t const byte = choices.byte();
  return byte < 160 ? byte % 8 : byte < 240 ? byte - 160 : kExtremes[byte % 8];
}

void changeWords(Words& words, Choices& choices) {
  // May be one past the last word, which for an empty table is the only place. The test for end()
  // below then makes every way an insertion, so that nothing is erased or written there.
  std::size_t const place = choices.byte() % (words.size() + 1);
  auto const at = words.begin() + static_cast<std::ptrdiff_t>(place);
  std::size_t const way = choices.below(8);
  if (way == 0 || at == words.end()) {
    Words added(choices.below(7));
    for (std::uint32_t& word : added) word = chooseWord(choices);
    words.insert(at, added.begin(), added.end());
  } else if (way == 1) {
    words.erase(at, choices.flag() ? at + 1 : words.end());
  } else {
    *at = chooseWord(choices);
  }
}

template <class Element>
Value column(std::vector<Element> const& elements, qvClassID classID) {
  Value value = Value::adopt(qvCreateNumericMatrix_730(elements.size(), 1, classID));
  std::ranges::copy(elements, qvGetData<Element>(value.array()));
  return value;
}

template <class Element>
std::vector<Element> elementsOf(Value const& value) {
  Element const* const first = qvGetData<Element>(value.array());
  return {first, first + value.count()};
}

/// A blob taken apart, so that its header follows when a name or a table changes in length.
class Blob {
 public:
  /// `sound` is what this process has just saved.
  explicit Blob(Value const& sound) {
    char const* const bytes = qvGetData<char>(sound.array());
    auto const* const words = qvGetData<std::uint32_t>(sound.array());
    for (char const* name = bytes + kHeaderSize; names_.size() < words[1];) {
      name += names_.emplace_back(name).size() + 1;
    }
    for (std::size_t i = 0; i < tables_.size(); ++i) {
      // Words 2 to 7 hold the tables' places in bytes. A table ends where the next begins, and the
      // last at the blob's end, so zeros that pad a table are read as part of it.
      std::size_t const end = i + 1 < tables_.size() ? words[3 + i] : sound.count();
      tables_[i].assign(words + words[2 + i] / 4, words + end / 4);
    }
  }

  void change(Choices& choices, Samples& samples) {
    static constexpr std::array<std::uint8_t, 2> kVersions[] = {{1, 0}, {1, 1}, {1, 2}, {9, 9}};
    // Nine ways in sixteen change a table and four rename; with no names, those four add one
    // instead, as way 13 does.
    std::size_t const way = choices.below(16);
    if (way < 9) {
      changeWords(choices.among(tables_), choices);
    } else if (way < 13 && !names_.empty()) {
      std::string& name = choices.among(names_);
      name = samples.name();
    } else if (way < 14) {
      names_.push_back(samples.name());
    } else if (way < 15) {
      version_ = choices.among(kVersions);
    } else {
      isBigEndian_ = !isBigEndian_;
    }
  }

  Value toArray() const {
    std::vector<std::uint8_t> bytes = {version_[0], version_[1], isBigEndian_};
    auto const put = [&](std::size_t place, std::size_t word) {
      bytes.resize(std::max(bytes.size(), place + 4));
      for (int i = 0; i < 4; ++i) bytes[place + (isBigEndian_ ? 3 - i : i)] = word >> 8 * i & 0xFF;
    };
    // 43 bytes become 48, and 48 stay 48.
    auto const pad = [&] { bytes.resize((bytes.size() + 7) / 8 * 8); };

    bytes.resize(kHeaderSize);
    put(4, names_.size());
    for (std::string const& name : names_) {
      // A name may contain a zero byte. Writing it only up to the first keeps the count in the
      // header equal to the number of names written.
      bytes.insert(bytes.end(), name.c_str(), name.c_str() + std::strlen(name.c_str()) + 1);
    }
    pad();
    for (std::size_t i = 0; i < tables_.size(); ++i) {
      // Taken before the table's words are added, so it is where they start. Table 0 has its place
      // noted at byte 8, table 5 at byte 28.
      put(8 + 4 * i, bytes.size());
      for (std::uint32_t const word : tables_[i]) put(bytes.size(), word);
      pad();
    }
    return column(bytes, kQvUint8);
  }

 private:
  static constexpr std::size_t kHeaderSize = 40;

  std::array<std::uint8_t, 2> version_ = {2, 0};
  bool isBigEndian_ = false;
  std::vector<std::string> names_;
  std::array<Words, 6> tables_;
};

/// A place in a cell or a struct.
struct Slot {
  Value get() const { return Value::share(qvGetCell_730(container, index)); }
  void set(Value const& value) const {
    // Copied before the old array goes, as `value` may be that array, lie inside it or contain
    // this slot. The copy also keeps slots from sharing an array or forming a cycle.
    Value copy = Value::adopt(qvCreateDeepCopy(value.array()));
    qvDestroyArray(qvGetCell_730(container, index));
    qvSetCell_730(container, index, copy.release());
  }

  qvArray* container;
  std::size_t index;
};

void collectSlots(qvArray* array, std::vector<Slot>& slots) {
  if (!array) return;
  std::size_t const width = qvIsCell(array) ? 1 : qvGetNumberOfFields(array);
  for (std::size_t i = 0; i < qvGetNumberOfElements(array) * width; ++i) {
    slots.push_back({array, i});
    collectSlots(qvGetCell_730(array, i), slots);
  }
}

/// A value of the same class as `old` that is not quite the same, where the class allows for that.
Value varied(Value const& old, Choices& choices, Samples& samples) {
  switch (old.hasValue() ? old.array()->get_class_id() : kQvNone) {
    case kQvUint32: {
      Words words = elementsOf<std::uint32_t>(old);
      changeWords(words, choices);
      return column(words, kQvUint32);
    }
    case kQvUint8: {
      std::vector<std::uint8_t> bytes = elementsOf<std::uint8_t>(old);
      std::size_t const place = choices.byte() * (1 + choices.below(4)) % (bytes.size() + 1);
      // One time in four the bytes end right after `place`. Otherwise the length stays, or grows
      // by one if `place` is the old end: of 10 bytes, place 4 leaves 5 or 10, and place 10 leaves
      // 11.
      bytes.resize(choices.below(4) == 0 ? place + 1 : std::max(bytes.size(), place + 1));
      bytes[place] = choices.byte();
      return column(bytes, kQvUint8);
    }
    case kQvChar:
      return samples.name();
    case kQvCell: {
      Values cells;
      for (qvArray const* cell : elementsOf<qvArray*>(old)) cells.push_back(Value::share(cell));
      cells.resize(choices.below(8));
      return Value::cell(cells);
    }
    case kQvStruct: {
      Value wider = Value::adopt(qvCreateDeepCopy(old.array()));
      qvAddField(wider.array(), samples.name().c_str());
      return wider;
    }
    default:
      return samples.plain();
  }
}

/// Changes one array somewhere in `whole`, which shares nothing.
void changeArray(Value const& whole, Choices& choices, Samples& samples) {
  // Collected anew for each change, since a replaced array takes the slots inside it along.
  std::vector<Slot> slots;
  collectSlots(whole.array(), slots);
  // Copies of copies would double it with each change.
  if (slots.size() > 1000) return;

  // There is at least one slot to choose: `whole` has one for the saved set, and a change refills
  // its slots without removing any.
  Slot const slot = choices.among(slots);
  switch (choices.below(8)) {
    case 0:
      return slot.set(samples.plain());
    case 1:
      return slot.set(choices.among(slots).get());
    case 2:
      return slot.set(Value::cell({choices.among(slots).get()}));
    case 3:
      return slot.set({});
    default:
      return slot.set(varied(slot.get(), choices, samples));
  }
}

}  // namespace

standin::SavedValues damage(standin::SavedValues const& saved, Choices& choices, Samples& samples) {
  Values parts = saved.values;
  parts.push_back(saved.savedSet);
  Value const whole = Value::adopt(qvCreateDeepCopy(Value::cell(parts).array()));

  if (saved.savedSet.hasValue()) {
    // The saved set was added last, so its index is the number of values.
    Slot const slot{qvGetCell_730(whole.array(), saved.values.size()), 0};
    Blob blob(slot.get());
    for (std::size_t left = choices.below(12); left > 0; --left) blob.change(choices, samples);
    slot.set(blob.toArray());
  }
  for (std::size_t left = choices.below(8); left > 0; --left) changeArray(whole, choices, samples);

  standin::SavedValues damaged;
  for (std::size_t i = 0; i < saved.values.size(); ++i) {
    damaged.values.push_back(Slot{whole.array(), i}.get());
  }
  damaged.savedSet = Slot{whole.array(), saved.values.size()}.get();
  return damaged;
}

}  // namespace zelo::fuzz
