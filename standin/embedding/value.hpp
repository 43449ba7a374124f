#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <zelo/host/qv.hpp>

namespace standin {

class Value;
using Values = std::vector<Value>;

/// A variable of the host's language: it owns one array, or nothing. Copies share their data until
/// one is written to, so objects behave as they do in the language. Indices count from 0.
///
/// Asking a value for what it does not hold raises "standin:wrongValue".
class Value {
 public:
  /// No value at all, as from a function that gave no output. For [] see `empty`.
  Value() = default;

  /// A bool gives a logical scalar, and any other number a double.
  template <class Number>
  requires std::is_arithmetic_v<Number> Value(Number number)
      : Value(adopt(std::is_same_v<Number, bool>
                        ? qvCreateLogicalScalar(static_cast<bool>(number))
                        : qvCreateDoubleScalar(static_cast<double>(number)))) {}

  Value(char const* text);
  Value(std::string const& text);

  Value(Value const& other) : array_(qvCreateSharedCopyNotOnArrayList(other.array_)) {}
  Value(Value&& other) noexcept : array_(std::exchange(other.array_, nullptr)) {}
  Value& operator=(Value other) noexcept {
    std::swap(array_, other.array_);
    return *this;
  }
  ~Value() { qvDestroyArray(array_); }

  /// Takes `array` (or null) over, and off its array list.
  static Value adopt(qvArray* array) noexcept;
  /// A shared copy of `array` (or null), which stays the caller's.
  static Value share(qvArray const* array);

  /// The 0-by-0 double array, [].
  static Value empty();
  static Value row(std::vector<double> const& numbers);
  /// `numbers` column by column.
  static Value matrix(std::size_t rows, std::size_t columns, std::vector<double> const& numbers);
  /// A 1-by-n cell array; 0-by-0 without elements.
  static Value cell(Values const& elements);
  /// A 1-by-1 struct.
  static Value structure(std::vector<std::pair<std::string, Value>> const& fields);

  /// The array, which stays this value's; null for no value.
  qvArray* array() const noexcept { return array_; }
  /// Hands the array to the caller, as a temporary of the current array list.
  qvArray* release() noexcept;

  bool hasValue() const noexcept { return array_ != nullptr; }
  std::string className() const;
  /// Whether the value is of that class or of a subclass.
  bool isa(std::string const& className) const;
  std::vector<std::size_t> size() const;
  std::size_t count() const;
  bool isEmpty() const { return count() == 0; }

  /// The one number of a numeric, logical or character scalar.
  double scalar() const;
  bool isTrue() const { return scalar() != 0; }
  /// All the numbers of such an array.
  std::vector<double> numbers() const;
  std::string text() const;
  /// The contents of a cell array.
  Values cells() const;
  /// The contents of a cell array of texts; none for [].
  std::vector<std::string> texts() const;
  std::vector<std::string> fieldNames() const;

  /// `value.name`: a field, a property, or a method without arguments. An overloaded subsref or
  /// subsasgn is passed over by `get` and `set`, and reached by `at` and `assign`.
  Value get(std::string const& name) const;
  /// `value.name = newValue`.
  void set(std::string const& name, Value const& newValue);
  /// `value(index + 1)`.
  Value at(std::size_t index) const;
  /// `value(index + 1) = element`. No value counts as [].
  void assign(std::size_t index, Value const& element);

  /// Calls a function handle, asking for no output; returns one that comes anyway.
  template <class... Arguments>
  Value operator()(Arguments const&... arguments) const {
    return invoke({Value(arguments)...});
  }
  Value invoke(Values const& arguments, int nargout = 0) const;

  /// The same class, size and contents; objects must be the very same instances.
  friend bool operator==(Value const& a, Value const& b);
  friend std::ostream& operator<<(std::ostream& out, Value const& value);

 private:
  /// Raises for no value.
  qvArray* checked() const;

  qvArray* array_ = nullptr;
};

/// The language's `error`: raises a user error.
[[noreturn]] void raiseError(std::string const& id, std::string const& text);

}  // namespace standin
