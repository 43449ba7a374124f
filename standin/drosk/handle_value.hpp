// The function handles of the language: arrays that stand for a function.

#pragma once

#include <span>

#include <standin/drosk/file_module.hpp>
#include <standin/qv/control.hpp>

namespace standin {

/// A new temporary handle to a function that counts as part of the executing function's file.
qvArray* makeAnonymousHandle(Mdispatcher& dispatcher, Code code);

/// A new temporary handle to a name, which is looked up on each call as from the executing
/// function's file. Copies of `captured` go before the arguments.
qvArray* makeNamedHandle(Mdispatcher& dispatcher, char const* name,
                         std::span<qvArray const* const> captured);

/// Saves a handle to a name as a struct with the fields "function" and "captured".
FunctionHandleCodec namedHandleCodec();

}  // namespace standin
