#pragma once

#include <cstddef>

namespace zelo {

/// A string literal that can be a template argument.
template <std::size_t N>
struct Literal {
  constexpr Literal(char const (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
  }

  char text[N]{};
};

}  // namespace zelo
