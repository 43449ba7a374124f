#include <algorithm>
#include <cctype>

#include <standin/embedding/language/text.hpp>

namespace standin {
namespace {

/// Follows quotes and brackets through a text, character by character.
class Nesting {
 public:
  /// Takes the next character, and says whether it stands at top level.
  bool step(char c) {
    if (c == '\'') quoted_ = !quoted_;
    if (quoted_ || c == '\'') return false;
    if (c == '(' || c == '[' || c == '{') return depth_++ == 0;
    if (c == ')' || c == ']' || c == '}') --depth_;
    overclosed_ = overclosed_ || depth_ < 0;
    return depth_ == 0;
  }

  bool isClosed() const { return depth_ == 0 && !quoted_ && !overclosed_; }

 private:
  std::ptrdiff_t depth_ = 0;
  bool quoted_ = false;
  bool overclosed_ = false;
};

}  // namespace

std::string_view trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

bool isBalanced(std::string_view text) {
  Nesting nesting;
  for (char const c : text) nesting.step(c);
  return nesting.isClosed();
}

std::size_t findTopLevel(std::string_view text, std::string_view characters) {
  Nesting nesting;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (nesting.step(text[i]) && characters.find(text[i]) != kNotFound) return i;
  }
  return kNotFound;
}

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  if (trim(text).empty()) return pieces;
  for (;;) {
    std::size_t const end = findTopLevel(text, separators);
    pieces.push_back(trim(text.substr(0, end)));
    if (end == kNotFound) return pieces;
    text.remove_prefix(end + 1);
  }
}

bool isEnclosed(std::string_view text, char open, char close) {
  return text.size() >= 2 && text.front() == open &&
         findTopLevel(text, {&close, 1}) == text.size() - 1;
}

bool isName(std::string_view text) {
  bool atStart = true;
  for (unsigned char const c : text) {
    bool const fits = std::isalpha(c) || c == '_' || (!atStart && (std::isdigit(c) || c == '.'));
    if (!fits) return false;
    atStart = c == '.';
  }
  return !atStart;
}

}  // namespace standin
