#pragma once

namespace zelo::test {

/// The size of a test's data: `plain` in a normal build, `sanitized` under the sanitizers, which
/// make each step many times slower and each frame larger.
constexpr int sized([[maybe_unused]] int plain, [[maybe_unused]] int sanitized) {
#ifdef __SANITIZE_ADDRESS__
  return sanitized;
#else
  return plain;
#endif
}

}  // namespace zelo::test
