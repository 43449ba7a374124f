#pragma once

#include <type_traits>

#include <zelo/core/context_guard.hpp>
#include <zelo/core/errors.hpp>

namespace zelo {

/// Runs `step` in contexts of its own and returns its result. An error of the kind `Tolerated` is
/// dropped, and the result is then false or null. Running out of memory always passes on.
template <class Tolerated = Quorvane::System::IUserException, class Step>
std::invoke_result_t<Step> tolerateErrors(Step step) {
  LanguageCallGuard const contexts;
  try {
    return step();
  } catch (Tolerated const& error) {
    if (isOutOfMemory(error)) throw;
    return std::invoke_result_t<Step>();
  }
}

}  // namespace zelo
