#include <algorithm>
#include <cstring>
#include <new>

#include <zelo/core/exception.hpp>
#include <zelo/core/string.hpp>

namespace zelo {

ZELString::ZELString(char const* text) {
  if (text) *this = ZELString(std::string_view(text, varnStrlen(text)));
}

ZELString::ZELString(std::string_view text) {
  std::copy(text.begin(), text.end(), allocate(text.size()));
}

ZELString::ZELString(char const* text, std::size_t begin, std::size_t end) {
  if (!text) return;
  char const* const first = text + begin;
  *this = ZELString(std::string_view(first, std::find(first, text + end, '\0')));
}

ZELString::ZELString(ZELString const& first, ZELString const& second, char separator) {
  if (!first.block_ && !second.block_) return;
  std::string_view const head = first.view();
  std::string_view const tail = second.view();
  bool const separated = !head.empty() && !tail.empty();

  char* out = allocate(head.size() + (separated ? 1 : 0) + tail.size());
  out = std::copy(head.begin(), head.end(), out);
  if (separated) *out++ = separator;
  std::copy(tail.begin(), tail.end(), out);
}

void ZELString::lowerCase() {
  if (!block_) return;
  if (block_->references > 1) *this = ZELString(view());
  varnLowerCase(block_->text);
}

char* ZELString::allocate(std::size_t length) {
  auto* const storage = static_cast<char*>(varnMalloc(sizeof(Block) + length + 1));
  if (!storage) throw ZELOutOfMemoryException();
  block_ = new (storage) Block{1, storage + sizeof(Block)};
  block_->text[length] = '\0';
  return block_->text;
}

}  // namespace zelo
