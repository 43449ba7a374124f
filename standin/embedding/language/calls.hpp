// Calls with Values, as a statement of the language makes them.

#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include <standin/embedding/value.hpp>
#include <zelo/host/drosk.hpp>

namespace standin {

/// While it lives, temporaries go to contexts of its own, and they end with it.
class Statement {
 public:
  Statement() = default;
  Statement(Statement const&) = delete;
  Statement& operator=(Statement const&) = delete;

 private:
  struct Storage {
    qvAllocListContext context = qvEnterNewAllocListContext();
    ~Storage() { qvRestorePreviousAllocListContext(context); }
  };
  struct Arrays {
    qvArrayListContext context = qvEnterNewArrayListContext();
    ~Arrays() { qvExitArrayListContext(context, nullptr, 0, true); }
  };

  Storage storage_;
  Arrays arrays_;
};

/// The arrays of some values, which must outlive it. Raises for one that has no value.
class ArgumentList {
 public:
  explicit ArgumentList(std::span<Value const> values);
  ArgumentList(ArgumentList const&) = delete;
  ArgumentList& operator=(ArgumentList const&) = delete;

  int count() const { return count_; }
  qvArray const** data() const { return data_; }

 private:
  std::array<qvArray const*, 8> few_;
  std::vector<qvArray const*> many_;
  qvArray const** data_;
  int count_;
};

/// Takes an output over; one that was never assigned gives no value.
Value adoptOutput(qvArray* output) noexcept;

/// Runs `function(nlhs, plhs, nrhs, prhs)` as a statement, for at most one output.
template <class Function>
Value callForOne(Function const& function, std::span<Value const> arguments, int nargout) {
  Statement const statement;
  ArgumentList const list(arguments);
  qvArray* output = nullptr;
  function(nargout, &output, list.count(), list.data());
  return adoptOutput(output);
}

/// What a call of `name` from the executing function gives for `nargout` 0 or 1.
Value callByName(std::string const& name, std::span<Value const> arguments, int nargout = 1);

/// The same for any `nargout`; there is at least one result.
Values callByNameForMany(std::string const& name, std::span<Value const> arguments, int nargout);

}  // namespace standin
