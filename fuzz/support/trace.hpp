#pragma once

#include <cstdlib>
#include <iostream>

namespace zelo::fuzz {

/// Prints a line about the run if ZELO_FUZZ_TRACE is set, to tell what the input of a finding does.
template <class... Parts>
void trace(Parts const&... parts) {
  static bool const isOn = std::getenv("ZELO_FUZZ_TRACE") != nullptr;
  if (isOn) ((std::cerr << parts << ' '), ...) << '\n';
}

}  // namespace zelo::fuzz
