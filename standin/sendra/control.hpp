// What a user of the host could do through the services library.

#pragma once

#include <string_view>

#include <zelo/host/qv.hpp>

namespace standin {

/// Sets a switch and tells its owner. These three raise VELKOR:unknownFeature for a name that is
/// not registered.
void setFeature(std::string_view name, int value);
/// Calls the switch's function; without one, the output is the switch's value.
void queryFeature(std::string_view name, int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs);
void runCommand(std::string_view name);

inline constexpr int kDefaultConsoleWidth = 80;

void setConsoleWidth(int columns) noexcept;
/// The compact format leaves out the empty lines of a display; it starts off.
void setCompactFormat(bool compact) noexcept;

}  // namespace standin
