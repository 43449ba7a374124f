#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>

namespace zelo::fuzz {

/// A fuzzer's input, read as a series of choices. Past its end every choice is the first.
class Choices {
 public:
  Choices(std::uint8_t const* data, std::size_t size) : rest_(data, size) {}

  bool exhausted() const { return rest_.empty(); }

  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    std::uint8_t const first = rest_.front();
    rest_ = rest_.subspan(1);
    return first;
  }

  /// One of 0 to `count` - 1, for a count of 1 to 256.
  std::size_t below(std::size_t count) { return byte() % count; }
  bool flag() { return below(2) != 0; }

  /// One of `options`, which is not empty.
  template <class Options>
  auto& among(Options& options) {
    return options[below(std::size(options))];
  }

  /// Any bytes, `most` at the most.
  std::string text(std::size_t most) {
    std::size_t const wanted = below(most + 1);
    auto const bytes = rest_.first(std::min(wanted, rest_.size()));
    rest_ = rest_.subspan(bytes.size());
    return {bytes.begin(), bytes.end()};
  }

 private:
  std::span<std::uint8_t const> rest_;
};

}  // namespace zelo::fuzz
