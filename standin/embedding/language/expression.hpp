// The few expressions that class files need. host.hpp lists them.

#pragma once

#include <span>
#include <string_view>

#include <standin/embedding/language/declarations.hpp>
#include <standin/embedding/value.hpp>

namespace standin {

/// The parameters of a running function, and the inputs that it was given.
struct Variables {
  std::span<Typed const> parameters;
  std::span<Value const> inputs;
};

/// No value for a blank text. Raises "standin:badExpression" for what it cannot read.
Value evaluateExpression(std::string_view text);

/// The values of expressions between commas. A parameter without an input raises "VELKOR:minrhs".
Values evaluateList(std::string_view text, Variables const& variables);

}  // namespace standin
