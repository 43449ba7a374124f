#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <standin/varn/control.hpp>
#include <tests/support/raises.hpp>
#include <zelo/core/exception.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {
namespace {

using testing::HasSubstr;
using testing::Not;

struct CatalogEntry {
  Message message;
  char const* key;
  std::string english;
};

// Every entry of messages.def becomes one element, so the test that walks this table takes in a
// new message without being edited.
std::vector<CatalogEntry> const kCatalog = {
#define ZELO_MESSAGE(key, text) {Message::key, #key, text},
#include <zelo/core/messages.def>
#undef ZELO_MESSAGE
};

template <class... Args>
std::string format(Message message, Args... args) {
  return ZELMsgException("id", static_cast<unsigned long>(message), args...).getMessage();
}

// The result has to be kept in a variable: a discarded guard would put English back before the
// next statement.
auto inJapanese() {
  standin::setMessageLanguage("ja");
  return ScopeExit([] { standin::setMessageLanguage("en"); });
}

TEST(Messages, AnArgumentIsNeverReadAsAFormat) {
  ZELMsgException const error("VELKOR:class:InvalidProperty", 0x330002, "a%sb", "C");
  EXPECT_EQ(error.GetID(), "VELKOR:class:InvalidProperty");
  EXPECT_STREQ(error.getMessage(),
               "The name 'a%sb' is not an accessible property for an instance of class 'C'.");

  auto const japanese = inJapanese();
  ZELMsgException const translated("VELKOR:class:InvalidProperty", 0x330002, "a%sb", "C");
  std::string const text = translated.getMessage();
  // A missing 'C' would give npos and still pass this comparison, hence the check after it.
  EXPECT_LT(text.find("'a%sb'"), text.find("'C'"));
  EXPECT_NE(text.find("'C'"), std::string::npos);
  EXPECT_THAT(text, Not(HasSubstr("accessible")));
}

TEST(Messages, KeysHaveTheNumbersThatTheHostKnows) {
  EXPECT_EQ(static_cast<int>(Message::ERR_ZELO_OUT_OF_MEMORY), 0x330041);
  EXPECT_EQ(static_cast<int>(Message::DISPLAY_DELETED_HANDLE), 0x3300A0);
  EXPECT_EQ(static_cast<int>(Message::ERR_ZELO_DISPLAY_COLON_ENUM), 0x3300FF);
}

TEST(Messages, ALongTextIsCut) {
  std::string const name(10'000, 'x');
  // The quote and 4094 letters make 4095 bytes, the most that is kept.
  EXPECT_EQ(format(Message::ERR_ZELO_DUPLICATE_PROP, name.c_str()), "'" + name.substr(0, 4094));
  auto const japanese = inJapanese();
  EXPECT_LE(format(Message::ERR_ZELO_DUPLICATE_PROP, name.c_str()).size(), 4095);
}

// Shift-JIS: a lead byte and the byte after it are one character.
std::size_t lastBoundaryAtMost(std::string const& text, std::size_t limit) {
  std::size_t boundary = 0;
  // The walk starts at the front because the second byte of a character may look like a lead byte.
  // For the bytes 83 5C and a limit of 1, `at` goes from 0 to 2 and the result is 0.
  for (std::size_t at = 0; at <= limit && at <= text.size();) {
    boundary = at;
    auto const byte = static_cast<unsigned char>(text[at]);
    at += (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC) ? 2 : 1;
  }
  return boundary;
}

TEST(Messages, ALongJapaneseTextIsCutBetweenCharacters) {
  auto const japanese = inJapanese();
  // No byte of a digit is the second byte of a character.
  std::string const model = format(Message::ERR_ZELO_INVALID_PROPERTY_NAME_EXCEPTION, "0", "C");
  std::size_t const argument = model.find('0');
  ASSERT_NE(argument, std::string::npos);
  // Each step shifts the text after the name by one byte against the limit, so the cut is tried at
  // many offsets.
  for (std::size_t length = 4000; length < 4100; ++length) {
    std::string const name(length, 'x');
    std::string const whole = std::string(model).replace(argument, 1, name);
    std::string const cut =
        format(Message::ERR_ZELO_INVALID_PROPERTY_NAME_EXCEPTION, name.c_str(), "C");
    EXPECT_EQ(cut, whole.substr(0, lastBoundaryAtMost(whole, 4095))) << length;
  }
}

TEST(Messages, JapaneseTextsAreShiftJis) {
  auto const japanese = inJapanese();
  EXPECT_EQ(format(Message::DISPLAY_TWO_COLUMN_ENUMERATION_HEADER, 3, 5),
            "3 \x97\xF1\x82\xA9\x82\xE7 5 \x97\xF1");
  // The second byte of the second character is a backslash.
  EXPECT_EQ(format(Message::DISPLAY_METHODS_TEXT), "\x83\x81\x83\x5C\x83\x62\x83\x68");
}

TEST(Messages, EveryJapaneseTextShowsTheArgumentsOfItsEnglishTextInOrder) {
  auto const japanese = inJapanese();
  for (auto const& [message, key, english] : kCatalog) {
    SCOPED_TRACE(key);
    // One kind of argument is passed for the whole text, so this works only while no entry mixes
    // %d with %s.
    bool const takesNumbers = english.find("%d") != std::string::npos;
    std::string const text = takesNumbers
                                 ? format(message, 7000, 7001, 7002, 7003, 7004, 7005)
                                 : format(message, "7000", "7001", "7002", "7003", "7004", "7005");

    std::vector<int> shown;
    // The fourth digit is the argument's index: "7000" followed by "7001" gives 0 and 1.
    for (auto at = text.find("700"); at != std::string::npos; at = text.find("700", at + 4)) {
      shown.push_back(text[at + 3] - '0');
    }
    std::vector<int> expected;
    // Each percent sign counts as one argument, so an English text with two of them expects 0 and
    // 1.
    for (int i = 0; i < std::ranges::count(english, '%'); ++i) expected.push_back(i);

    EXPECT_EQ(shown, expected);
    EXPECT_THAT(text, Not(HasSubstr("%")));
    EXPECT_TRUE(std::ranges::any_of(text, [](char c) { return (c & 0x80) != 0; }));
  }
}

TEST(Exceptions, TheBaseCarriesNothingAndAnEmptyMessageIsNotNull) {
  EXPECT_EQ(ZELException().getID(), nullptr);
  EXPECT_EQ(ZELException().GetMessageTxt(), "");
  ZELException const base;
  EXPECT_EQ(&base.GetID(), &ZELException().GetID());
  EXPECT_NE(&base.GetID(), &base.GetMessageTxt());
  EXPECT_STREQ(ZELMsgException().getID(), "");
}

TEST(Exceptions, AFailedAllocationIsAUserErrorAndEntersNoName) {
  ZELNameID const started("started");
  // Refuses the first, second and third allocation in turn. A name half entered by any of them
  // would show up in the query below.
  for (std::size_t n = 1; n <= 3; ++n) {
    standin::failAllocation(n);
    EXPECT_THAT(
        [] { return ZELNameID("neverEntered"); },
        Raises("VELKOR:class:OutOfMemory", "Out of memory.  Type 'help memory' for your options."));
    EXPECT_TRUE(ZELDictionary::queryNameID("neverEntered").isNULL());
  }
}

}  // namespace
}  // namespace zelo
