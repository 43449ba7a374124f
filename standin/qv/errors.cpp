// Errors and warnings.

#include <cstdio>
#include <new>
#include <ostream>
#include <utility>

#include <standin/qv/control.hpp>
#include <standin/varn/control.hpp>

namespace {

constexpr char kOutOfMemoryID[] = "VELKOR:class:OutOfMemory";
constexpr char kOutOfMemoryText[] = "Out of memory.  Type 'help memory' for your options.";

class HostError final : public Quorvane::System::IUserException {
 public:
  HostError() = default;
  HostError(std::string id, std::string text) : id_(std::move(id)), text_(std::move(text)) {}

  std::string const& GetID() const override { return id_; }
  std::string const& GetMessageTxt() const override { return text_; }

 private:
  std::string id_;
  std::string text_;
};

std::uint32_t currentErrorMode = kQvErrorModeAll;
bool lastErrorIsPending = false;

HostError& lastError() {
  static auto& error = *new HostError;
  return error;
}

std::vector<standin::Warning>& warnings() {
  static auto& issued = *new std::vector<standin::Warning>;
  return issued;
}

void record(HostError error) {
  lastError() = std::move(error);
  lastErrorIsPending = true;
}

[[noreturn]] void raiseError(char const* id, std::string text) {
  record({id ? id : "", std::move(text)});
  throw HostError(lastError());
}

}  // namespace

void qvErrMsg(qvStandardError error) {
  switch (error) {
    case kQvTooManyInputs:
      raiseError("VELKOR:maxrhs", "The function takes fewer inputs.");
    case kQvTooFewInputs:
      raiseError("VELKOR:minrhs", "The function needs more inputs.");
    case kQvTooManyOutputs:
      raiseError("VELKOR:maxlhs", "The function gives fewer outputs.");
    case kQvSizeMismatch:
      raiseError("VELKOR:sizeMismatch", "The sizes of the arrays do not fit.");
    case kQvTextRequired:
      raiseError("VELKOR:textRequired", "The argument must be a text.");
    case kQvOutOfMemory:
      raiseError(kOutOfMemoryID, kOutOfMemoryText);
    case kQvInvalidArgument:
      break;
  }
  raiseError("VELKOR:invalidArgument", "An argument is not valid.");
}

void qvErrMsgIdAndTxt(char const* id, char const* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = standin::formatText(format, arguments);
  va_end(arguments);
  raiseError(id, std::move(text));
}

void qvWarningMsgIdAndTxt(char const* id, char const* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = standin::formatText(format, arguments);
  va_end(arguments);
  if (!standin::isConsoleCaptured()) std::fprintf(stderr, "Warning: %s\n", text.c_str());
  warnings().push_back({id ? id : "", std::move(text)});
}

// Temporaries go when the error leaves their context, so nothing has to go before.
void qvCleanupForThrow() noexcept {}

void qvGetLastErrIdAndMsg(char const** id, char const** message) noexcept {
  *id = lastErrorIsPending ? lastError().GetID().c_str() : "";
  *message = lastErrorIsPending ? lastError().GetMessageTxt().c_str() : "";
}

// The texts stay, because the caller may still be reading them.
void qvErrorCleanup() noexcept { lastErrorIsPending = false; }

std::uint32_t qvSetErrorMode(std::uint32_t mode) noexcept {
  return std::exchange(currentErrorMode, mode);
}

namespace standin {

std::uint32_t errorMode() noexcept { return currentErrorMode; }

std::ostream& operator<<(std::ostream& out, Warning const& warning) {
  return out << warning.id << ": " << warning.text;
}

std::vector<Warning> takeWarnings() { return std::exchange(warnings(), {}); }

void recordLastError(std::exception const& error) {
  if (auto const* user = dynamic_cast<Quorvane::System::IUserException const*>(&error)) {
    record({user->GetID(), user->GetMessageTxt()});
  } else if (dynamic_cast<std::bad_alloc const*>(&error)) {
    record({kOutOfMemoryID, kOutOfMemoryText});
  } else {
    record({"VELKOR:unexpectedException", error.what()});
  }
}

}  // namespace standin
