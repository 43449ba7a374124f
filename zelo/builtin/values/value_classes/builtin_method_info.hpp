#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include <zelo/builtin/values/value_classes/value_class_info.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/builtin_infos.hpp>

namespace zelo {

/// A copy of a call's argument list in which arguments can be replaced. The caller's own list is
/// never touched, so there is nothing to put back after an error.
class ArgumentSubstitution {
 public:
  explicit ArgumentSubstitution(MethodCall const& call)
      : call_(call), arguments_(call.prhs, call.prhs + call.nrhs) {}

  qvArray const* operator[](std::size_t index) const { return arguments_[index]; }

  /// The arrays given to these two must outlive the list.
  void replace(std::size_t index, qvArray const* argument) { arguments_[index] = argument; }
  void append(qvArray const* argument) { arguments_.push_back(argument); }
  /// Keeps `argument` for as long as the list lives.
  void replace(std::size_t index, QvArrayHolder argument);

  /// Unless the argument is of the class `target` already, replaces it by what the function named
  /// after that class makes of it.
  void convertToClassID(std::size_t index, qvClassID target);

  /// The original call with these arguments. Good until the next append.
  MethodCall call() {
    return {call_.caller, call_.nlhs, call_.plhs, static_cast<int>(arguments_.size()),
            arguments_.data()};
  }

 private:
  MethodCall call_;
  std::vector<qvArray const*> arguments_;
  std::vector<QvArrayHolder> temporaries_;
};

/// A method of a value class. As it stands it applies the host's function of its name to the
/// wrapped arrays and returns the plain result; its subclasses do more with that.
class BuiltinMethodInfo : public NativeMethodInfo {
 public:
  BuiltinMethodInfo(BuiltinValueClassInfo const& valueClass, char const* name);

 protected:
  enum class Objects {
    Unwrapped,  ///< Those of the value class are replaced by their arrays. Overloads are found.
    AsTheyAre,  ///< Only the host's built-in function is found, and never this method again.
  };

  BuiltinValueClassInfo const& valueClass() const { return valueClass_; }
  /// The advice that ends an error about subclassing a value class.
  char const* helpText() const { return helpText_; }

  /// Calls `function` with the inputs of `call`, and leaves the outputs in `call`.
  void callBuiltin(MethodCall const& call, Objects objects, char const* function) const;

  /// Wraps the first output of `call` in a copy of `model`, if that is an instance of the value
  /// class. An empty model has no object to copy: it serves for an empty output only, and
  /// otherwise raises VELKOR:class:MissingObject.
  void wrapResult(MethodCall const& call, qvArray const* model) const;

 private:
  void run(MethodCall const& call) override;

  BuiltinValueClassInfo const& valueClass_;
  char const* helpText_;
};

/// Calls `function` as the running function would, with the inputs and outputs of `call`.
void callFromExecutingScope(char const* function, MethodCall const& call);

/// A function that was asked for no output may give one all the same.
inline void countUnrequestedOutput(MethodCall const& call) {
  if (*call.nlhs == 0 && call.plhs[0]) *call.nlhs = 1;
}

}  // namespace zelo
