#pragma once

// The arguments of findobj into a tree.
//
//   query       := conjunction [("-or" | "-xor") query]
//   conjunction := item...
//   item        := name value | struct | {names} {values} | {query} | "-not" item | "-and"
//                | "-regexp" | "-nocase" | "-depth" number | "-function" [name] function
//                | ("-class" | "-isa") class | ("-property" | "-method" | "-event") name
//
// "-regexp" and "-nocase" change how the next pairs compare, or the first ones of the next group.

#include <limits>
#include <span>

#include <zelo/builtin/handle/findobj/expression.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

struct FindQuery {
  /// Null for a query of nothing but pair arguments without pairs, such as a struct without fields.
  FindExpressionPtr expression;
  /// The last "-depth", wherever it stands.
  double depth = std::numeric_limits<double>::infinity();
};

/// The tree borrows the arguments, and reads properties as `caller`.
FindQuery parseFindQuery(std::span<qvArray const* const> arguments, ZELClient const* caller);

}  // namespace zelo
