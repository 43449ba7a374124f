#include <algorithm>
#include <ostream>

#include <standin/embedding/builtins/builtins.hpp>
#include <standin/embedding/language/calls.hpp>
#include <standin/embedding/value.hpp>
#include <standin/qv/elements.hpp>
#include <zelo/host/sendra.hpp>

namespace standin {
namespace {

void require(bool holds, char const* wanted, Value const& value) {
  if (holds) return;
  raiseError("standin:wrongValue", std::string("Expected ") + wanted + ", but the value is a " +
                                       ioSizeString(value.array()) + ' ' + value.className() + '.');
}

/// The subscript "(index + 1)", as subsref and subsasgn take it.
Value subscript(std::size_t index) {
  return Value::structure({{"type", "()"}, {"subs", Value::cell({index + 1})}});
}

template <class Items>
void printList(std::ostream& out, char open, Items const& items, char close) {
  out << open;
  for (std::size_t i = 0; i < items.size(); ++i) out << (i > 0 ? ", " : "") << items[i];
  out << close;
}

}  // namespace

void raiseError(std::string const& id, std::string const& text) {
  qvErrMsgIdAndTxt(id.c_str(), "%s", text.c_str());
}

Value::Value(char const* text) : Value(adopt(qvCreateString(text))) {}

Value::Value(std::string const& text)
    : Value(adopt(qvCreateStringFromNChars_730(text.data(), text.size()))) {}

Value Value::adopt(qvArray* array) noexcept {
  qvSetArrayScope(array, kQvPersistent);
  Value value;
  value.array_ = array;
  return value;
}

Value Value::share(qvArray const* array) {
  Value value;
  value.array_ = qvCreateSharedCopyNotOnArrayList(array);
  return value;
}

Value Value::empty() { return matrix(0, 0, {}); }

Value Value::row(std::vector<double> const& numbers) { return matrix(1, numbers.size(), numbers); }

Value Value::matrix(std::size_t rows, std::size_t columns, std::vector<double> const& numbers) {
  Value result = adopt(qvCreateDoubleMatrix_730(rows, columns));
  if (result.count() != numbers.size()) qvErrMsg(kQvSizeMismatch);
  std::copy(numbers.begin(), numbers.end(), qvGetData<double>(result.array_));
  return result;
}

Value Value::cell(Values const& elements) {
  Value result = adopt(qvCreateCellMatrix_730(elements.empty() ? 0 : 1, elements.size()));
  for (std::size_t i = 0; i < elements.size(); ++i) {
    qvSetCopyInCell(result.array_, i, elements[i].array_);
  }
  return result;
}

Value Value::structure(std::vector<std::pair<std::string, Value>> const& fields) {
  Value result = adopt(qvCreateStructMatrix_730(1, 1, 0, nullptr));
  for (auto const& [name, value] : fields) result.set(name, value);
  return result;
}

qvArray* Value::release() noexcept {
  qvSetArrayScope(array_, kQvTemporary);
  return std::exchange(array_, nullptr);
}

qvArray* Value::checked() const {
  if (!array_) raiseError("standin:wrongValue", "There is no value.");
  return array_;
}

std::string Value::className() const { return qvGetClassName(checked()); }

bool Value::isa(std::string const& className) const { return qvIsA(checked(), className.c_str()); }

std::vector<std::size_t> Value::size() const {
  Dimensions const dimensions = dimensionsOf(checked());
  return {dimensions.begin(), dimensions.end()};
}

std::size_t Value::count() const { return qvGetNumberOfElements(checked()); }

double Value::scalar() const {
  require(holdsNumbers(checked()) && count() == 1, "one number", *this);
  return qvGetScalar(array_);
}

std::vector<double> Value::numbers() const {
  require(holdsNumbers(checked()), "numbers", *this);
  std::vector<double> result(count());
  for (std::size_t i = 0; i < result.size(); ++i) {
    result[i] = static_cast<double>(numberAt(array_, i));
  }
  return result;
}

std::string Value::text() const {
  require(qvIsChar(checked()), "a text", *this);
  return qvArrayToStdString(array_);
}

Values Value::cells() const {
  require(qvIsCell(checked()), "a cell array", *this);
  Values result;
  for (qvArray const* slot : slotsOf(array_)) result.push_back(share(orEmpty(slot)));
  return result;
}

std::vector<std::string> Value::texts() const {
  std::vector<std::string> result;
  if (isEmpty()) return result;
  for (Value const& element : cells()) result.push_back(qvArrayToStdString(element.array_));
  return result;
}

std::vector<std::string> Value::fieldNames() const {
  require(hasFields(checked()), "a struct", *this);
  std::vector<std::string> result;
  for (int i = 0; i < qvGetNumberOfFields(array_); ++i) {
    result.emplace_back(qvGetFieldNameByNumber(array_, i));
  }
  return result;
}

Value Value::get(std::string const& name) const {
  Statement const statement;
  return adoptOutput(getMember(checked(), name.c_str()));
}

void Value::set(std::string const& name, Value const& newValue) {
  Statement const statement;
  setMember(checked(), name.c_str(), newValue.checked());
}

Value Value::at(std::size_t index) const {
  return callByName("subsref", Values{*this, subscript(index)});
}

void Value::assign(std::size_t index, Value const& element) {
  *this = callByName("subsasgn", Values{array_ ? *this : empty(), subscript(index),
                                        element.array_ ? element : empty()});
}

Value Value::invoke(Values const& arguments, int nargout) const {
  require(checked()->get_class_id() == kQvFunctionHandle, "a function handle", *this);
  if (nargout > 1) qvErrMsg(kQvTooManyOutputs);
  return callForOne([&](auto... rest) { qvInvokeFunctionHandle(array_, rest...); }, arguments,
                    nargout);
}

bool operator==(Value const& a, Value const& b) {
  return a.array_ && b.array_ ? qvIsIdentical(a.array_, b.array_) : a.array_ == b.array_;
}

std::ostream& operator<<(std::ostream& out, Value const& value) {
  qvArray const* const array = value.array_;
  if (!array) return out << "no value";
  if (qvIsChar(array)) return out << '\'' << value.text() << '\'';
  out << ioSizeString(array) << ' ' << value.className();
  if (holdsNumbers(array)) printList(out << ' ', '[', value.numbers(), ']');
  if (qvIsCell(array)) printList(out << ' ', '{', value.cells(), '}');
  return out;
}

}  // namespace standin
