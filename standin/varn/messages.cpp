// The message service.
//
// An English text is a printf format. A translation only has the placeholders %1, %2, ..., so its
// arguments are first turned into texts by the conversions of the English one.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <standin/varn/control.hpp>
#include <zelo/host/varn.hpp>

struct varnMemoryContext {
  struct Translation {
    std::string language;
    varnLanguageTable const* table;
  };

  std::vector<varnMessageTable const*> tables;
  std::vector<Translation> translations;
};

struct varnMessageContext {
  std::string language;
};

namespace {

// A binary search: `numbers` must be ascending and run parallel to `texts`. Null if the number is
// not there.
char const* findText(std::uint32_t number, std::uint32_t const* numbers, char const* const* texts,
                     std::size_t count) {
  auto const* found = std::lower_bound(numbers, numbers + count, number);
  return found != numbers + count && *found == number ? texts[found - numbers] : nullptr;
}

char const* findEnglish(std::uint32_t number) {
  for (varnMessageTable const* table : varnGetMemoryContext()->tables) {
    if (auto* text = findText(number, table->numbers, table->texts, table->count)) return text;
  }
  return nullptr;
}

// Several tables may serve one language. One that lacks the number is passed over and the search
// goes on, so null means that no table of that language has it.
char const* findTranslation(std::uint32_t number, std::string const& wanted) {
  for (auto const& [language, table] : varnGetMemoryContext()->translations) {
    if (language != wanted) continue;
    if (auto* text = findText(number, *table->numbers, *table->texts, *table->count)) return text;
  }
  return nullptr;
}

/// Knows the conversions that messages use: texts, and integers of any width.
std::vector<std::string> argumentTexts(char const* english, std::va_list arguments) {
  std::vector<std::string> texts;
  // Each round stops behind a percent sign, reads the modifiers and one letter, and the final
  // `++p` steps over that letter. From "%lu of %s" with 7 and "a" come the texts "7" and "a"; "%%"
  // takes no argument and adds no text.
  for (char const* p = english; (p = std::strchr(p, '%')) && *++p; ++p) {
    std::size_t const modifiers = std::strspn(p, "lz");
    p += modifiers;
    if (*p == 's') {
      char const* text = va_arg(arguments, char const*);
      texts.emplace_back(text ? text : "");
    } else if (*p == 'd') {
      texts.push_back(std::to_string(modifiers ? va_arg(arguments, long) : va_arg(arguments, int)));
    } else if (*p == 'u') {
      texts.push_back(std::to_string(modifiers ? va_arg(arguments, unsigned long)
                                               : va_arg(arguments, unsigned)));
    } else if (*p != '%') {
      // The type of this argument is unknown, so it cannot be stepped over and those after it
      // cannot be read. The texts found so far are returned.
      break;
    }
  }
  return texts;
}

// Byte by byte is safe for Shift-JIS too: no second byte of a character is a percent sign.
std::string fillPlaceholders(char const* text, std::vector<std::string> const& arguments) {
  std::string result;
  for (; *text; ++text) {
    // "%1" gives index 0. A character below '1', the terminator included, wraps round to a huge
    // value, so the single comparison with the size rejects it too. With two arguments "%3"
    // therefore stays in the text as it is.
    auto const index = static_cast<std::size_t>(text[1] - '1');
    if (*text == '%' && index < arguments.size()) {
      result += arguments[index];
      ++text;
    } else {
      result += *text;
      // The first sign of "%%" is already copied, so skipping the second leaves one, as printf
      // would.
      if (*text == '%' && text[1] == '%') ++text;
    }
  }
  return result;
}

bool isShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

/// Copies as much of `text` as the buffer holds, ending between two characters: the translations
/// are Shift-JIS, whose characters take one byte or two.
void copyCut(std::string const& text, char* buffer, std::size_t size) {
  if (size == 0) return;
  std::size_t length = 0;
  while (length < text.size()) {
    std::size_t const next =
        length + (isShiftJisLeadByte(static_cast<unsigned char>(text[length])) ? 2 : 1);
    // One byte of the buffer is kept for the terminator. With a size of 4 and two characters of
    // two bytes, the first brings the length to 2 and the second would need 4, more than 3, so two
    // bytes are copied. The other test drops a lead byte at the very end of the text, which has no
    // second byte.
    if (next > size - 1 || next > text.size()) break;
    length = next;
  }
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

}  // namespace

varnMemoryContext* varnGetMemoryContext() noexcept {
  static auto* const context = new varnMemoryContext;
  return context;
}

varnMessageContext* varnGetMessageContext() noexcept {
  static auto* const context = new varnMessageContext;
  return context;
}

void varn_mem_add_primary_message_table(varnMemoryContext* context, varnMessageTable const* table) {
  auto& tables = context->tables;
  // A table that is added again keeps its place. The order matters, because findEnglish takes the
  // first table that has the number.
  if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
}

void varn_mem_remove_primary_message_table(varnMemoryContext* context,
                                           varnMessageTable const* table) {
  std::erase(context->tables, table);
}

void varn_mem_add_language(varnMemoryContext* context, char const* language,
                           varnLanguageTable const* table) {
  for (auto const& known : context->translations) {
    // A table is known by its address alone: adding it again changes nothing, even under another
    // language.
    if (known.table == table) return;
  }
  context->translations.push_back({language, table});
}

void varn_vsprintm(varnMessageContext* context, char* buffer, std::size_t size,
                   std::uint32_t number, std::va_list arguments) {
  // The English text is needed even when a translation exists, since only its conversions tell how
  // to read the arguments. A number that has a translation but no English text is thus reported as
  // unknown.
  char const* english = findEnglish(number);
  if (!english) {
    std::snprintf(buffer, size, "Unknown message 0x%X.", number);
  } else if (char const* translation = findTranslation(number, context->language)) {
    copyCut(fillPlaceholders(translation, argumentTexts(english, arguments)), buffer, size);
  } else {
    std::vsnprintf(buffer, size, english, arguments);
  }
}

void standin::setMessageLanguage(std::string language) {
  varnGetMessageContext()->language = std::move(language);
}
