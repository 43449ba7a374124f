/*
 * Builds and reads back the uint32 columns, cells and structs that stand for object arrays,
 * enumeration arrays and function handles. The readers view numbers through wordsOf, which turns
 * null and other classes into an empty span, and answer none or null when the parts do not fit
 * each other. The builders of cells and structs make each part in its own holder, then release it
 * into the container.
 */
#include <algorithm>

#include <zelo/persist/saved_forms.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

constexpr char kMarkField[] = "InterfaceHackTag";
constexpr char kClassField[] = "ClassName";
constexpr char kNamesField[] = "ValueNames";
constexpr char kValuesField[] = "Values";
constexpr char kIndicesField[] = "ValueIndices";
constexpr char kBuiltinClassField[] = "BuiltinClassName";

bool isWordArray(qvArray const* array) {
  return array && array->get_class_id() == kQvUint32 && !qvIsComplex(array);
}

/// The product of `sizes`, if it is at most `limit`.
std::optional<std::size_t> boundedProduct(std::span<std::uint32_t const> sizes, std::size_t limit) {
  // A zero size settles the product however large the others are, and ruling it out first keeps
  // the division below from dividing by zero.
  if (std::ranges::find(sizes, 0U) != sizes.end()) return 0;
  std::size_t product = 1;
  for (std::size_t const size : sizes) {
    // Dividing the limit avoids an overflowing product. With limit 6, {2, 3} passes since 3 is not
    // above 6 / 2, while {2, 4} yields none.
    if (size > limit / product) return std::nullopt;
    product *= size;
  }
  // This comparison matters for empty `sizes`: their product is 1, which a limit of 0 must refuse.
  return product <= limit ? std::optional(product) : std::nullopt;
}

}  // namespace

QvArrayHolder toHostArray(ZELDataTypePtr const& type, ZELValue value) {
  ZELTypeConversion const* const conversion = hostConversionOf(type);
  return owned(conversion ? conversion->convertToExternal(value).as<qvArray*>() : nullptr);
}

std::span<std::uint32_t const> wordsOf(qvArray const* array) {
  if (!isWordArray(array)) return {};
  return {qvGetData<std::uint32_t>(array), qvGetNumberOfElements(array)};
}

QvArrayHolder makeWordColumn(std::span<std::uint32_t const> words) {
  QvArrayHolder column = owned(qvCreateNumericMatrix_730(words.size(), 1, kQvUint32));
  std::ranges::copy(words, qvGetData<std::uint32_t>(column.get()));
  return column;
}

// The span views the parameter itself, which is enough because makeWordColumn copies the word
// before this returns.
QvArrayHolder makeWordScalar(std::uint32_t word) { return makeWordColumn({&word, 1}); }

QvArrayHolder makeCellColumn(std::vector<QvArrayHolder> elements) {
  QvArrayHolder cell = owned(qvCreateCellMatrix_730(elements.size(), 1));
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // The cell takes over the element, so its holder has to let go of it here.
    qvSetCell_730(cell.get(), i, elements[i].release());
  }
  return cell;
}

QvArrayHolder makeStruct(Fields fields) {
  QvArrayHolder result = owned(qvCreateStructMatrix_730(1, fields.empty() ? 0 : 1, 0, nullptr));
  for (auto& [name, value] : fields) {
    if (qvGetFieldNumber(result.get(), name) >= 0) continue;
    int const field = qvAddField(result.get(), name);
    qvSetFieldByNumber_730(result.get(), 0, field, value.release());
  }
  return result;
}

namespace {

/// The dimensions of an encoded array, and the words after them: its object numbers, then its class
/// number if it has one. None unless there are as many numbers as the dimensions announce.
struct EncodedWords {
  std::span<std::uint32_t const> sizes;
  std::span<std::uint32_t const> rest;
  std::size_t count = 0;
};

std::optional<EncodedWords> readEncoded(qvArray const* array) {
  std::span<std::uint32_t const> const words = wordsOf(array);
  // The size test comes first, so that words[1] exists and the subtraction cannot wrap. For {mark,
  // 2, 1, 3, 7, 8, 9, 4} the sizes are {1, 3} and the rest is {7, 8, 9, 4}, whose first 3 words
  // are object numbers.
  if (words.size() < 2 || words[1] > words.size() - 2) return std::nullopt;
  EncodedWords encoded{words.subspan(2, words[1]), words.subspan(2 + words[1])};
  // With the product limited to the words at hand, callers can take `count` words of `rest`
  // without another check.
  std::optional<std::size_t> const count = boundedProduct(encoded.sizes, encoded.rest.size());
  if (!count) return std::nullopt;
  encoded.count = *count;
  return encoded;
}

}  // namespace

std::optional<EncodedArray> EncodedArray::parse(qvArray const* array) {
  std::optional<EncodedWords> const words = readEncoded(array);
  if (!words) return std::nullopt;
  EncodedArray encoded;
  encoded.dimensions.assign(words->sizes.begin(), words->sizes.end());
  // Pads with ones to two dimensions, which leaves the element count alone: {5} becomes 5-by-1.
  encoded.dimensions.resize(std::max<std::size_t>(words->sizes.size(), 2), 1);
  encoded.objects.assign(words->rest.begin(), words->rest.begin() + words->count);
  if (words->count < words->rest.size()) encoded.classIndex = words->rest[words->count];
  return encoded;
}

std::optional<std::span<std::uint32_t const>> EncodedArray::objectsOf(qvArray const* array) {
  std::optional<EncodedWords> const words = readEncoded(array);
  if (!words) return std::nullopt;
  // Leaves out the class's number. The span points into `array`, which must outlive it.
  return words->rest.first(words->count);
}

// `objects` must have as many entries as the dimensions multiply to, because the readers find the
// class's number by that count.
QvArrayHolder EncodedArray::toColumn() const {
  std::vector<std::uint32_t> words = {kSavedFormMark,
                                      static_cast<std::uint32_t>(dimensions.size())};
  for (std::size_t const size : dimensions) words.push_back(static_cast<std::uint32_t>(size));
  words.insert(words.end(), objects.begin(), objects.end());
  words.push_back(classIndex);
  return makeWordColumn(words);
}

bool EnumerationForm::isMarked(qvArray const* array) {
  auto const mark = wordsOf(qvGetField_730(array, 0, kMarkField));
  return !mark.empty() && mark[0] == kSavedFormMark;
}

std::optional<EnumerationForm> EnumerationForm::parse(qvArray const* array) {
  auto const classIndex = wordsOf(qvGetField_730(array, 0, kClassField));
  auto const names = wordsOf(qvGetField_730(array, 0, kNamesField));
  qvArray const* const values = qvGetField_730(array, 0, kValuesField);
  qvArray const* const indices = qvGetField_730(array, 0, kIndicesField);
  // `indices` is tested by its class, not its length: an enumeration array without elements has no
  // indices and is still accepted.
  if (classIndex.empty() || !values || !qvIsCell(values) || !isWordArray(indices)) {
    return std::nullopt;
  }
  std::size_t const count = qvGetNumberOfElements(values);
  // Places count from zero, so 3 values allow 0 to 2. There may be more names than values; the
  // surplus is dropped below.
  if (names.size() < count ||
      std::ranges::any_of(wordsOf(indices), [&](std::size_t place) { return place >= count; })) {
    return std::nullopt;
  }

  EnumerationForm form;
  form.classIndex = classIndex[0];
  form.valueNames.assign(names.data(), names.data() + count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!isWordArray(qvGetCell_730(values, i))) return std::nullopt;
    form.values.push_back(QvArrayHolder::sharedCopyOf(qvGetCell_730(values, i)));
  }
  form.valueIndices = QvArrayHolder::sharedCopyOf(indices);
  return form;
}

QvArrayHolder EnumerationForm::toStruct() const {
  return makeStruct({{kMarkField, makeWordScalar(kSavedFormMark)},
                     {kClassField, makeWordScalar(classIndex)},
                     {kNamesField, makeWordColumn(valueNames)},
                     {kValuesField, makeCellColumn(values)},
                     {kIndicesField, valueIndices},
                     {kBuiltinClassField, makeWordScalar(builtinClassIndex)}});
}

QvArrayHolder makeFunctionHandleForm(QvArrayHolder description) {
  return makeCellColumn({makeWordScalar(kSavedFormMark), std::move(description)});
}

qvArray const* functionHandleDescription(qvArray const* array) {
  if (!qvIsCell(array) || qvGetNumberOfElements(array) != 2) return nullptr;
  auto const mark = wordsOf(qvGetCell_730(array, 0));
  qvArray const* const description = qvGetCell_730(array, 1);
  bool const hasFields =
      description && (qvIsStruct(description) || description->get_class_id() == kQvObject);
  // The mark must be a single word here, whereas isMarked looks only at the first. The result
  // still belongs to `array`.
  return hasFields && mark.size() == 1 && mark[0] == kSavedFormMark ? description : nullptr;
}

}  // namespace zelo
