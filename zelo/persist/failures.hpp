#pragma once

// What goes wrong with one object does not end the save or the load of the others. It becomes a
// warning, or nothing. Only exhausted memory always passes: going on would lose data unnoticed.

#include <optional>
#include <string>

#include <zelo/core/context_guard.hpp>
#include <zelo/core/errors.hpp>

namespace zelo {

struct Failure {
  /// Only user errors have an identifier and a text worth showing.
  bool isUserError;
  std::string id;
  std::string text;
};

/// Runs `step`, and says how it failed if it raised an `Error`.
template <class Error = std::exception, class Step>
std::optional<Failure> catching(Step&& step) {
  try {
    step();
    return std::nullopt;
  } catch (Error const& error) {
    if (isOutOfMemory(error)) throw;
    auto const* const userError = dynamic_cast<Quorvane::System::IUserException const*>(&error);
    if (!userError) return Failure{false, {}, {}};
    return Failure{true, userError->GetID(), userError->GetMessageTxt()};
  }
}

/// The same in contexts of its own.
template <class Error = std::exception, class Step>
std::optional<Failure> attempt(Step&& step) {
  return catching<Error>([&] {
    LanguageCallGuard const contexts;
    step();
  });
}

/// The same for user errors alone.
template <class Step>
std::optional<Failure> attemptUserCode(Step&& step) {
  return attempt<Quorvane::System::IUserException>(step);
}

inline void warnFileInconsistent() {
  issueMessageWarning("VELKOR:load:FileInconsistent", Message::WARN_ZELO_LOAD_RQM_INCONSISTENT);
}

/// Says nothing of a failure that is no user error.
inline void warnClassError(char const* className, Failure const& failure) {
  if (!failure.isUserError) return;
  issueMessageWarning("VELKOR:load:classError", Message::WARN_ZELO_LOAD_CLASS_ERROR, className,
                      failure.text);
}

/// An object of an enumeration that is none of its members.
inline void warnNotAMember(char const* className) {
  issueMessageWarning("VELKOR:load:classError", Message::WARN_ZELO_LOAD_CLASS_ERROR, className,
                      formatCatalogMessage(Message::ERR_ZELO_CONSTRUCT_PURE_ENUM));
}

}  // namespace zelo
