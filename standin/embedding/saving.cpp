#include <fstream>
#include <iterator>

#include <standin/embedding/language/calls.hpp>
#include <standin/embedding/saving.hpp>
#include <zelo/core/object_array.hpp>

namespace standin {
namespace {

// The language has no field names with blanks, so no user's struct is taken for one of these.
constexpr char kObjectsField[] = "saved objects";
constexpr char kFunctionField[] = "saved function";

Value markedBy(char const* field, Value const& value) {
  qvArray const* const array = value.array();
  return Value::share(array && qvIsStruct(array) ? qvGetField_730(array, 0, field) : nullptr);
}

/// A copy of `value` in which `change` has replaced the contents, if it is a container.
template <class Change>
Value withSlotsChanged(Value const& value, Change change) {
  qvArray const* const source = value.array();
  if (!source || (!qvIsCell(source) && qvGetNumberOfFields(source) == 0)) return value;

  Value copy = Value::adopt(qvUnshareShallowEx(qvCreateSharedDataCopy(source)));
  std::size_t const slots = value.count() * (qvIsCell(source) ? 1 : qvGetNumberOfFields(source));
  for (std::size_t slot = 0; slot < slots; ++slot) {
    Value changed = change(Value::share(qvGetCell_730(source, slot)));
    qvDestroyArray(qvGetCell_730(copy.array(), slot));
    qvSetCell_730(copy.array(), slot, changed.release());
  }
  return copy;
}

qvOpaqueCallbacks const& objectSystem() {
  return qvGetCallbacks(Value::adopt(zelo::omCreateZELOOpaqueMatrix(0, 0)).array());
}

/// Calls `entry` with the slot in which the object system keeps the state of a save or a load.
template <class Entry>
Value callWithState(Value& state, Entry entry) {
  struct Slot {
    ~Slot() { state = Value::adopt(array); }
    Value& state;
    qvArray* array;
  };
  Statement const statement;
  Slot slot{state, state.release()};
  qvSetArrayScope(slot.array, kQvPersistent);
  return Value::adopt(entry(&slot.array));
}

Value saveOpaque(Value const& value, Value& state) {
  return callWithState(state, [&](qvArray** slot) {
    return qvGetCallbacks(value.array()).save(value.array(), slot);
  });
}

Value loadOpaque(Value const& saved, Value& state) {
  return callWithState(
      state, [&](qvArray** slot) { return objectSystem().load(nullptr, saved.array(), slot); });
}

Value encodeValue(Value const& value, Value& state) {
  qvClassID const classID = value.hasValue() ? value.array()->get_class_id() : kQvNone;
  if (classID == kQvOpaque) return markAsObjects(saveOpaque(value, state));
  if (classID == kQvFunctionHandle && !value.isEmpty()) {
    Value const description = Value::adopt(qvFunctionHandleToSavedStruct(value.array()));
    return Value::structure({{kFunctionField, encodeValue(description, state)}});
  }
  return withSlotsChanged(value, [&](Value const& inner) { return encodeValue(inner, state); });
}

Value decodeValue(Value const& value, Value& state) {
  if (Value const encoded = encodedObjects(value); encoded.hasValue()) {
    Value objects = loadOpaque(encoded, state);
    return objects.hasValue() ? std::move(objects) : Value::empty();
  }
  if (Value const description = markedBy(kFunctionField, value); description.hasValue()) {
    return Value::adopt(qvSavedStructToFunctionHandle(decodeValue(description, state).array()));
  }
  return withSlotsChanged(value, [&](Value const& inner) { return decodeValue(inner, state); });
}

}  // namespace

Value markAsObjects(Value const& encoded) { return Value::structure({{kObjectsField, encoded}}); }

Value encodedObjects(Value const& marked) { return markedBy(kObjectsField, marked); }

SavedValues encode(Values const& values) {
  Statement const statement;
  SavedValues saved;
  Value state;
  for (Value const& value : values) saved.values.push_back(encodeValue(value, state));
  if (state.hasValue()) saved.savedSet = saveOpaque(Value(state), state);
  return saved;
}

Values decode(SavedValues const& saved) {
  Statement const statement;
  Value state;
  if (saved.savedSet.hasValue()) state = loadOpaque(saved.savedSet, state);
  Values values;
  for (Value const& value : saved.values) values.push_back(decodeValue(value, state));
  return values;
}

void save(std::filesystem::path const& file, Values const& values) {
  std::string const bytes = toBytes(encode(values));
  std::ofstream out(file, std::ios::binary);
  if (!(out << bytes << std::flush)) raiseError("standin:badFile", "Cannot write " + file.string());
}

Values load(std::filesystem::path const& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) raiseError("standin:badFile", "Cannot read " + file.string());
  return decode(fromBytes(std::string(std::istreambuf_iterator<char>(in), {})));
}

}  // namespace standin
