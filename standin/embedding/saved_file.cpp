// The stand-in's file of saved values: a signature, the saved set, the number of values, and the
// values. An array is its class (0 for none, and then nothing more), whether it is complex, its
// dimensions and its contents: bytes, or arrays after the names of their fields. An old-style
// object is a struct followed by the name of its class. Numbers are 32 bits, in the machine's byte
// order.

#include <algorithm>
#include <cstring>

#include <standin/embedding/language/calls.hpp>
#include <standin/embedding/saving.hpp>

namespace standin {
namespace {

constexpr std::string_view kSignature = "VKSAVED1";
constexpr int kMaxDepth = 5000;

bool hasFields(qvClassID classID) { return classID == kQvStruct || classID == kQvObject; }

class Writer {
 public:
  void number(std::size_t value) {
    auto const word = static_cast<std::uint32_t>(value);
    bytes_.append(reinterpret_cast<char const*>(&word), sizeof word);
  }

  void array(qvArray const* value) {
    qvClassID const classID = value ? value->get_class_id() : kQvNone;
    number(classID);
    if (classID == kQvNone) return;
    number(qvIsComplex(value));
    number(qvGetNumberOfDimensions(value));
    for (std::size_t i = 0; i < qvGetNumberOfDimensions(value); ++i) {
      number(value->get_dimensions()[i]);
    }

    std::size_t const count = qvGetNumberOfElements(value);
    if (classID == kQvCell) return slots(value, count);
    if (!hasFields(classID)) {
      if (count != 0) bytes_.append(qvGetData<char>(value), count * qvGetElementSize(value));
      return;
    }
    int const fields = qvGetNumberOfFields(value);
    number(fields);
    for (int field = 0; field < fields; ++field) text(qvGetFieldNameByNumber(value, field));
    slots(value, count * fields);
    if (classID == kQvObject) text(qvGetClassName(value));
  }

  std::string take() { return std::move(bytes_); }

 private:
  void slots(qvArray const* container, std::size_t count) {
    for (std::size_t slot = 0; slot < count; ++slot) array(qvGetCell_730(container, slot));
  }

  void text(std::string_view value) {
    number(value.size());
    bytes_ += value;
  }

  std::string bytes_{kSignature};
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {
    require(take(kSignature.size()) == kSignature);
  }

  /// A number of things that each take at least a byte.
  std::size_t count() {
    std::size_t const value = number();
    require(value <= rest_.size());
    return value;
  }

  Value array(int depth = 0) {
    auto const classID = static_cast<qvClassID>(number());
    if (classID == kQvNone) return {};
    bool const isPlain = classID >= kQvCell && classID <= kQvFunctionHandle && classID != 5;
    require((isPlain || classID == kQvObject) && depth < kMaxDepth);
    bool const isComplex = number() != 0 && classID >= kQvDouble && classID <= kQvUint64;
    std::vector<std::size_t> const size = dimensions();
    if (hasFields(classID)) return structure(size, classID == kQvObject, depth);

    Value value = Value::adopt(qvCreateNumericArray_730(size.size(), size.data(), classID,
                                                        isComplex ? kQvComplex : kQvReal));
    require(classID != kQvFunctionHandle || value.isEmpty());
    if (classID == kQvCell) {
      fillSlots(value, value.count(), depth);
    } else {
      std::string_view const data = take(value.count() * qvGetElementSize(value.array()));
      std::ranges::transform(data, qvGetData<char>(value.array()), [&](char byte) {
        return classID == kQvLogical ? static_cast<char>(byte != 0) : byte;
      });
    }
    return value;
  }

 private:
  static void require(bool condition) {
    if (!condition) raiseError("standin:badFile", "This is not a sound file of saved values.");
  }

  std::vector<std::size_t> dimensions() {
    std::vector<std::size_t> size(count());
    require(size.size() >= 2);
    double elements = 1;
    for (std::size_t& length : size) {
      length = number();
      elements *= static_cast<double>(length);
    }
    require(elements <= static_cast<double>(rest_.size()));
    return size;
  }

  Value structure(std::vector<std::size_t> const& size, bool isObject, int depth) {
    Value value = Value::adopt(qvCreateStructArray_730(size.size(), size.data(), 0, nullptr));
    std::size_t const fields = count();
    require(fields * value.count() <= rest_.size());
    for (std::size_t field = 0; field < fields; ++field) {
      require(qvAddField(value.array(), text().c_str()) == static_cast<int>(field));
    }
    fillSlots(value, value.count() * fields, depth);
    if (isObject) tagAsObject(value, text());
    return value;
  }

  /// An object whose class has other fields by now stays a struct.
  static void tagAsObject(Value& value, std::string const& className) {
    Mobject_system& objectSystem = *droGetObjectSystem();
    Value object = value;
    objectSystem.tagOldStyleObject(object.array(),
                                   objectSystem.registerClassName(className.c_str()));
    qvSetArrayType(object.array(), kQvObject);
    if (objectSystem.isObjectLayoutCurrent(object.array())) value = std::move(object);
  }

  void fillSlots(Value const& container, std::size_t slots, int depth) {
    for (std::size_t slot = 0; slot < slots; ++slot) {
      qvSetCell_730(container.array(), slot, array(depth + 1).release());
    }
  }

  std::string text() { return std::string(take(number())); }

  std::uint32_t number() {
    std::uint32_t word = 0;
    std::memcpy(&word, take(sizeof word).data(), sizeof word);
    return word;
  }

  std::string_view take(std::size_t size) {
    require(size <= rest_.size());
    std::string_view const taken = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return taken;
  }

  std::string_view rest_;
};

}  // namespace

std::string toBytes(SavedValues const& saved) {
  Writer writer;
  writer.array(saved.savedSet.array());
  writer.number(saved.values.size());
  for (Value const& value : saved.values) writer.array(value.array());
  return writer.take();
}

SavedValues fromBytes(std::string_view bytes) {
  Statement const statement;
  Reader reader(bytes);
  SavedValues saved;
  saved.savedSet = reader.array();
  for (std::size_t left = reader.count(); left > 0; --left) saved.values.push_back(reader.array());
  return saved;
}

}  // namespace standin
