#include <zelo/core/text.hpp>

namespace zelo {

int compareTextNoCase(char const* a, char const* b, std::size_t count) {
  a = orEmpty(a);
  b = orEmpty(b);
  for (std::size_t i = 0; i < count; ++i) {
    int const difference =
        static_cast<unsigned char>(foldCase(a[i])) - static_cast<unsigned char>(foldCase(b[i]));
    if (difference != 0 || a[i] == '\0') return difference;
  }
  return 0;
}

}  // namespace zelo
