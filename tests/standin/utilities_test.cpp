// The stand-in's utility and services libraries.

#include <gmock/gmock.h>

#include <standin/qv/control.hpp>
#include <standin/sendra/control.hpp>
#include <standin/varn/control.hpp>
#include <tests/support/raises.hpp>
#include <zelo/host/sendra.hpp>

namespace standin {
namespace {

TEST(Memory, OnlyTheChosenAllocationFails) {
  std::size_t const before = liveBlockCount();
  // Counts from the next allocation: varnStrdup is the first and succeeds, varnRealloc is the
  // second and fails.
  failAllocation(2);
  char* block = varnStrdup("kept");
  EXPECT_EQ(varnRealloc(block, 100), nullptr);
  EXPECT_FALSE(isAllocationFailurePending());

  // A failed realloc leaves the old block alive and still owned by the caller, so it can be tried
  // again with its text intact.
  block = static_cast<char*>(varnRealloc(block, 100));
  EXPECT_STREQ(block, "kept");
  EXPECT_EQ(liveBlockCount(), before + 1);
  varnFree(block);
  EXPECT_EQ(liveBlockCount(), before);
  // The product wraps around to 2 bytes, so a plain multiplication would allocate a tiny block.
  // The request must be refused instead.
  EXPECT_EQ(varnCalloc(SIZE_MAX / 2 + 2, 2), nullptr);
}

TEST(Text, RegularExpressionsMatchAnywhereAndBadOnesNowhere) {
  EXPECT_TRUE(varnRegexp("a circle", "c.rc"));
  EXPECT_FALSE(varnRegexp("a circle", "^c.rc"));
  // A pattern that cannot be compiled matches nothing and raises no error. On the next line a null
  // text is treated as an empty one.
  EXPECT_FALSE(varnRegexp("(", "("));
  EXPECT_TRUE(varnRegexp(nullptr, "^$"));
}

TEST(Text, InternedNamesKeepTheirAddress) {
  EXPECT_EQ(varn_namehash_find(varnGetNameHash(), "never added"), nullptr);
  char const* name = varn_namehash_add(varnGetNameHash(), "n");
  // The many additions give the table reason to grow, which must not move names already handed
  // out. The last lookup uses a new string, so it has to compare characters and not addresses.
  for (int i = 0; i < 1000; ++i) varn_namehash_add(varnGetNameHash(), std::to_string(i).c_str());
  EXPECT_EQ(varn_namehash_add(varnGetNameHash(), std::string("n").c_str()), name);
}

constexpr std::uint32_t kNumbers[] = {0x770001, 0x770002};
constexpr char const* kKeys[] = {"MIXED", "PLAIN"};
constexpr char const* kEnglish[] = {"%s has %d of %zu (100%%)", "Plain."};
constexpr varnMessageTable kTable{2, 0x77, kNumbers, kKeys, kEnglish, ""};
// Holds one text although the module lists two numbers, so the second message falls back to
// English. The numbered marks let a translation use the arguments in another order.
constexpr varnCountedTexts<1> kTranslated{1, {"%3/%2: %1 (100%%)"}};
varnLanguageModule module{0x77, -1, kNumbers, kTranslated.texts, nullptr, nullptr};
varnLanguageTable const kLanguage{&module, &module.numbers, &module.texts, &kTranslated.count};

// The arguments must match the types in the English text: a string, an int and a size_t.
std::string message(std::size_t size, std::uint32_t number, ...) {
  varn_mem_add_primary_message_table(varnGetMemoryContext(), &kTable);
  varn_mem_add_language(varnGetMemoryContext(), "xx", &kLanguage);
  std::vector<char> buffer(size);
  std::va_list arguments;
  va_start(arguments, number);
  varn_vsprintm(varnGetMessageContext(), buffer.data(), size, number, arguments);
  va_end(arguments);
  return buffer.data();
}

TEST(Messages, FollowTheLanguageAndAreCutToTheBuffer) {
  std::size_t const big = 5'000'000'000;
  // The argument "%2" looks like a mark itself and must come out unchanged, not be replaced a
  // second time.
  EXPECT_EQ(message(64, 0x770001, "%2", -3, big), "%2 has -3 of 5000000000 (100%)");
  // A buffer of 4 holds three characters and the closing zero.
  EXPECT_EQ(message(4, 0x770002), "Pla");

  setMessageLanguage("xx");
  EXPECT_EQ(message(64, 0x770001, "%2", -3, big), "5000000000/-3: %2 (100%)");
  EXPECT_EQ(message(4, 0x770001, "%2", -3, big), "500");
  EXPECT_EQ(message(64, 0x770002), "Plain.");
  // The language is shared by all tests in the process, so it is put back.
  setMessageLanguage("en");
}

TEST(Features, TellTheirOwnerOfEveryValue) {
  // Static because the callback captures nothing and could not reach a local variable.
  static std::vector<int> heard;
  heard.clear();
  svRegisterFeature(
      "probe", 1, [](int value) { heard.push_back(value); }, nullptr);
  EXPECT_TRUE(svIsFeatureEnabled("probe"));
  setFeature("probe", 0);
  setFeature("probe", 0);
  EXPECT_FALSE(svIsFeatureEnabled("probe"));
  // Setting the same value again is reported again, while the starting value of 1 is not reported.
  EXPECT_THAT(heard, testing::ElementsAre(0, 0));
  EXPECT_THAT([] { setFeature("no such switch", 1); }, Raises("VELKOR:unknownFeature"));
}

TEST(Console, PrintsDownTheColumns) {
  bool const wasCaptured = captureConsole(true);
  // Drops whatever was captured earlier, so that only the output of this test is compared.
  takeConsole();
  char const* const texts[] = {"a", "b", "c", "d", "e"};
  // Five texts in three columns need two rows and are filled downwards: a and b, then c and d,
  // then e.
  ioColumnPrint("%-2s", 5, texts, 3);
  EXPECT_EQ(takeConsole(), "a c e \nb d \n");
  captureConsole(wasCaptured);
}

}  // namespace
}  // namespace standin
