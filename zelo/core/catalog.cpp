// The catalogue in the form that the host's message service reads.

#include <array>
#include <cstdint>

#include <zelo/core/catalog.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/host/varn.hpp>

namespace zelo {
namespace {

constexpr std::size_t kMessageCount = 255;
constexpr std::size_t kMessageBufferSize = 4096;

constexpr std::uint32_t kNumbers[] = {
#define ZELO_MESSAGE(key, text) static_cast<std::uint32_t>(Message::key),
#include <zelo/core/messages.def>
#undef ZELO_MESSAGE
};

constexpr char const* kKeys[] = {
#define ZELO_MESSAGE(key, text) #key,
#include <zelo/core/messages.def>
#undef ZELO_MESSAGE
};

constexpr char const* kEnglishTexts[] = {
#define ZELO_MESSAGE(key, text) text,
#include <zelo/core/messages.def>
#undef ZELO_MESSAGE
};

static_assert(std::size(kNumbers) == kMessageCount && kNumbers[0] == 0x330001);

constexpr varnMessageTable kCatalog = {kMessageCount, kMessageFacility, kNumbers,
                                       kKeys,         kEnglishTexts,    ""};

// The build makes this include, in Shift-JIS, from messages_ja.txt.
constexpr auto kJapaneseTexts = [] {
  varnCountedTexts<kMessageCount> table{kMessageCount, {}};
#define ZELO_MESSAGE(key, text) \
  table.texts[static_cast<std::uint32_t>(Message::key) - kNumbers[0]] = text;
#include <messages_ja.inc>
#undef ZELO_MESSAGE
  return table;
}();

int addCatalogTables();

int removeCatalogTable() {
  varn_mem_remove_primary_message_table(varnGetMemoryContext(), &kCatalog);
  return 0;
}

constinit varnLanguageModule japaneseModule = {
    kMessageFacility, -1, kNumbers, kJapaneseTexts.texts, addCatalogTables, removeCatalogTable};

constexpr varnLanguageTable kJapanese = {&japaneseModule, &japaneseModule.numbers,
                                         &japaneseModule.texts, &kJapaneseTexts.count};

int addCatalogTables() {
  varnMemoryContext* const context = varnGetMemoryContext();
  varn_mem_add_primary_message_table(context, &kCatalog);
  varn_mem_add_language(context, "ja", &kJapanese);
  return 0;
}

}  // namespace

std::string formatMessageList(unsigned long number, std::va_list arguments) {
  // Every time: the host's current memory context need not be the one of the last message.
  addCatalogTables();
  std::array<char, kMessageBufferSize> buffer;
  varn_vsprintm(varnGetMessageContext(), buffer.data(), buffer.size(),
                static_cast<std::uint32_t>(number), arguments);
  return buffer.data();
}

}  // namespace zelo
