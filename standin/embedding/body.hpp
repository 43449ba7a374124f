#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include <standin/embedding/value.hpp>

namespace standin {

/// One call of a function.
struct Call {
  int nargout = 0;
  Values inputs;
  Values outputs;
};

/// What a function of the language does: a C++ callable (not a generic lambda) with parameters
///
///     Value, Value const&, Value&   the next input; "VELKOR:minrhs" when there is none
///     std::optional<Value>          the next input, if there is one
///     Values, Values const&         all remaining inputs
///     Call&                         the whole call
///
/// Further inputs are ignored. It returns nothing, one output (whatever converts to a Value), or
/// several as Values.
class Body {
 public:
  /// Does nothing.
  Body() = default;

  template <class Callable>
  requires(!std::is_same_v<Callable, Body>) Body(Callable callable)
      : run_(adapt(std::function(std::move(callable)))) {}

  void operator()(Call& call) const {
    // Held for the call, since a body may rebind its own function.
    if (auto const run = run_) (*run)(call);
  }

  explicit operator bool() const noexcept { return run_ != nullptr; }

 private:
  using Run = std::function<void(Call&)>;

  template <class Parameter>
  static decltype(auto) argument(Call& call, std::size_t index) {
    using Plain = std::remove_cvref_t<Parameter>;
    bool const given = index < call.inputs.size();
    if constexpr (std::is_same_v<Plain, Call>) {
      return (call);
    } else if constexpr (std::is_same_v<Plain, Values>) {
      return given ? Values(call.inputs.begin() + index, call.inputs.end()) : Values();
    } else if constexpr (std::is_same_v<Plain, std::optional<Value>>) {
      return given ? Plain(call.inputs[index]) : Plain();
    } else {
      static_assert(std::is_same_v<Plain, Value>, "not a parameter that a body can have");
      if (!given) qvErrMsg(kQvTooFewInputs);
      return (call.inputs[index]);
    }
  }

  template <class Result, class... Parameters>
  static std::shared_ptr<Run const> adapt(std::function<Result(Parameters...)> function) {
    return std::make_shared<Run const>([function = std::move(function)](Call& call) {
      auto const invoke = [&]<std::size_t... Index>(std::index_sequence<Index...>)->Result {
        return function(argument<Parameters>(call, Index)...);
      };
      constexpr std::index_sequence_for<Parameters...> indices;
      if constexpr (std::is_void_v<Result>) {
        invoke(indices);
      } else if constexpr (std::is_same_v<Result, Values>) {
        call.outputs = invoke(indices);
      } else {
        call.outputs.emplace_back(invoke(indices));
      }
    });
  }

  std::shared_ptr<Run const> run_;
};

}  // namespace standin
