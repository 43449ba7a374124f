#pragma once

#include <exception>

#include <zelo/core/errors.hpp>
#include <zelo/host/varn.hpp>

namespace zelo {

/// What `question` answers, or `fallback` if it raises an `Error`. Lack of memory still passes on,
/// since the fallback would then be a wrong answer rather than a fair one.
template <class Error, class Result, class Question>
Result unlessError(Result fallback, Question&& question) {
  try {
    return question();
  } catch (Error const& error) {
    if (isOutOfMemory(error)) throw;
    return fallback;
  }
}

/// For the host's questions about classes, to which a faulty class file is just a "no".
template <class Result, class Question>
Result unlessUserError(Result fallback, Question&& question) {
  return unlessError<Quorvane::System::IUserException>(std::move(fallback), question);
}

}  // namespace zelo
