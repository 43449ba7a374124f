// What tests, and the rest of the stand-in, can see and steer in the array library.

#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <zelo/host/qv.hpp>

namespace standin {

/// The headers that exist now.
std::size_t liveArrayCount() noexcept;
/// How many array-list and allocation-list contexts are open, together.
std::size_t openContextCount() noexcept;
std::uint32_t errorMode() noexcept;
bool isTemporary(qvArray const* array) noexcept;
/// How often an opaque type of that name was registered.
std::size_t opaqueTypeCount(char const* name) noexcept;

struct Warning {
  std::string id;
  std::string text;

  bool operator==(Warning const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Warning const& warning);

/// The warnings issued since the last call, in order. Unless the console is captured they have also
/// gone to the standard error.
std::vector<Warning> takeWarnings();

/// Makes `error` what qvGetLastErrIdAndMsg reports.
void recordLastError(std::exception const& error);

/// Names the variable that holds `array`; null takes the name away. Copies have no name.
void setVariableName(qvArray* array, char const* name);

/// How function handles are saved. Without a codec, and where one answers null, a handle is saved
/// as its name alone and comes back as a handle to nothing.
struct FunctionHandleCodec {
  qvArray* (*toSavedStruct)(qvArray const* handle) = nullptr;
  qvArray* (*fromSavedStruct)(qvArray const* saved) = nullptr;
};

void setFunctionHandleCodec(FunctionHandleCodec codec) noexcept;

struct ArrayDeleter {
  void operator()(qvArray* array) const noexcept { qvDestroyArray(array); }
};

/// Owns an array. If that is a temporary, the pointer must not outlive its context.
using ArrayPtr = std::unique_ptr<qvArray, ArrayDeleter>;

}  // namespace standin
