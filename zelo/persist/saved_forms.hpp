#pragma once

// The plain arrays that stand for what the host cannot store: object arrays, enumeration arrays and
// function handles. Each begins with one mark, for which the format has no escape.
//
// Saving and loading enter and leave array-list contexts all the time, so every array that this
// folder holds is a persistent one.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <zelo/core/data_type.hpp>
#include <zelo/persist/records.hpp>

namespace zelo {

inline constexpr std::uint32_t kSavedFormMark = 0xDD000000;

inline QvArrayHolder owned(qvArray* array) noexcept { return QvArrayHolder::persistent(array); }

/// `value` as a host array; none if its type has no such conversion.
QvArrayHolder toHostArray(ZELDataTypePtr const& type, ZELValue value);

/// The elements of a real uint32 array; none for null and for anything else.
std::span<std::uint32_t const> wordsOf(qvArray const* array);

QvArrayHolder makeWordColumn(std::span<std::uint32_t const> words);
QvArrayHolder makeWordScalar(std::uint32_t word);
QvArrayHolder makeCellColumn(std::vector<QvArrayHolder> elements);

using Fields = std::vector<std::pair<ZELString, QvArrayHolder>>;

/// A 1-by-1 struct, in which the first of several fields of one name counts; without fields,
/// 1-by-0.
QvArrayHolder makeStruct(Fields fields);

/// An object array: {mark, number of dimensions, the dimensions, an object number for each element,
/// the class's number}. Older sets lack the last.
struct EncodedArray {
  /// None unless `array` has the words that its dimensions announce. The mark is not looked at.
  static std::optional<EncodedArray> parse(qvArray const* array);
  /// The object numbers of an array that parse takes, read in place.
  static std::optional<std::span<std::uint32_t const>> objectsOf(qvArray const* array);

  QvArrayHolder toColumn() const;

  std::vector<std::size_t> dimensions;
  std::vector<RecordNumber> objects;
  RecordNumber classIndex = 0;
};

/// An enumeration array, by the names of its members: the struct form.
struct EnumerationForm {
  /// Whether `array`, a struct or an old-style object, carries the mark.
  static bool isMarked(qvArray const* array);
  /// None unless `array` has the fields of one, and they fit each other.
  static std::optional<EnumerationForm> parse(qvArray const* array);

  QvArrayHolder toStruct() const;

  RecordNumber classIndex = 0;
  std::vector<RecordNumber> valueNames;
  /// For each name, the member as an encoded array.
  std::vector<QvArrayHolder> values;
  /// In the shape of the array: the place of each element's name in `valueNames`.
  QvArrayHolder valueIndices;
  /// Of the underlying array. It is written, but nothing reads it.
  RecordNumber builtinClassIndex = 0;
};

/// A function handle: {mark; the struct that the host describes it by}.
QvArrayHolder makeFunctionHandleForm(QvArrayHolder description);
/// That struct if `array` is such a cell; else null.
qvArray const* functionHandleDescription(qvArray const* array);

/// The replacement of a value, or none if the value can stay as it is.
using Rewritten = std::optional<QvArrayHolder>;

/// Calls `visit` with the number and the content of each slot of a cell, struct or old-style
/// object: an element of a cell, a field of one element of the others.
template <class Visit>
void forEachSlot(qvArray const* container, Visit visit) {
  std::size_t const slots =
      qvGetNumberOfElements(container) * (qvIsCell(container) ? 1 : qvGetNumberOfFields(container));
  for (std::size_t slot = 0; slot < slots; ++slot) visit(slot, qvGetCell_730(container, slot));
}

/// A copy of a cell, struct or old-style object in which `rewrite` has replaced what it wanted to,
/// slot by slot; none if that is nothing.
template <class Rewrite>
Rewritten rewriteSlots(qvArray const* container, Rewrite rewrite) {
  Rewritten copy;
  forEachSlot(container, [&](std::size_t slot, qvArray const* inner) {
    Rewritten replacement = rewrite(inner);
    if (!replacement) return;
    if (!copy) {
      copy = QvArrayHolder::sharedCopyOf(container);
      *copy->slot() = qvUnshareShallowEx(copy->get());
    }
    QvArrayHolder const replaced(qvGetCell_730(copy->get(), slot));
    qvSetCell_730(copy->get(), slot, replacement->release());
  });
  return copy;
}

}  // namespace zelo
