// Texts, their hashes and the pool of names.

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_set>

#include <re2/re2.h>

#include <zelo/host/varn.hpp>

struct varnNameHash {
  std::deque<std::string> texts;  // A deque never moves what it holds.
  // The keys are views into `texts`, so a text has to stay there unchanged for as long as its key
  // is here.
  std::unordered_set<std::string_view> index;
};

namespace {

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// FNV-1a over the characters as `fold` gives them.
template <typename Fold>
std::uint32_t hashText(std::uint32_t seed, char const* text, Fold fold) {
  // The seed is mixed into the usual start value, so seed 0 gives plain FNV-1a. A null text hashes
  // like an empty one.
  std::uint32_t hash = seed ^ 2166136261U;
  for (; text && *text; ++text) hash = (hash ^ static_cast<unsigned char>(fold(*text))) * 16777619U;
  return hash;
}

std::uint32_t hashWord(std::uint32_t seed, std::uint64_t word) {
  constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
  // The product is shifted after the multiplication, which keeps its upper half, where every bit
  // of the word has had its effect. Adding 1 keeps seed 0 from cancelling the first product.
  return static_cast<std::uint32_t>((((seed + 1) * kGoldenRatio) ^ word) * kGoldenRatio >> 32);
}

bool hasSmallFactor(std::uint32_t n) {
  for (std::uint32_t factor : {2, 3, 5, 7, 11, 13}) {
    // The first test lets the small primes themselves pass: 13 is accepted, 26 is not.
    if (n != factor && n % factor == 0) return true;
  }
  return false;
}

}  // namespace

std::size_t varnStrlen(char const* text) noexcept { return text ? std::strlen(text) : 0; }

// The copy comes from varnMalloc and so belongs to varnFree. Null means either a null text or a
// refused allocation.
char* varnStrdup(char const* text) noexcept {
  if (!text) return nullptr;
  std::size_t const size = std::strlen(text) + 1;
  void* copy = varnMalloc(size);
  return copy ? static_cast<char*>(std::memcpy(copy, text, size)) : nullptr;
}

void varnLowerCase(char* text) noexcept {
  for (; text && *text; ++text) *text = lowered(*text);
}

bool varnRegexp(char const* subject, char const* pattern) {
  // A search tries one pattern on many subjects, so the last one stays compiled.
  static auto& compiled = *new std::optional<RE2>;
  if (!pattern) pattern = "";
  // A pattern that does not compile is kept as well, so asking again fails at once without another
  // attempt. The match may lie anywhere in the subject.
  if (!compiled || compiled->pattern() != pattern) {
    RE2::Options options(RE2::Latin1);
    options.set_log_errors(false);
    compiled.emplace(pattern, options);
  }
  return compiled->ok() && RE2::PartialMatch(subject ? subject : "", *compiled);
}

std::uint32_t varn_hash_string(std::uint32_t seed, char const* text) noexcept {
  return hashText(seed, text, [](char c) { return c; });
}

std::uint32_t varn_hash_stringi(std::uint32_t seed, char const* text) noexcept {
  return hashText(seed, text, lowered);
}

std::uint32_t varn_hash_int(std::uint32_t seed, std::int32_t value) noexcept {
  // The cast keeps the sign from spreading into the upper half of the word, so -1 hashes like the
  // unsigned 0xFFFFFFFF.
  return hashWord(seed, static_cast<std::uint32_t>(value));
}

std::uint32_t varn_hash_uint(std::uint32_t seed, std::uint32_t value) noexcept {
  return hashWord(seed, value);
}

std::uint32_t varn_hash_pointer(std::uint32_t seed, void const* pointer) noexcept {
  return hashWord(seed, reinterpret_cast<std::uintptr_t>(pointer));
}

std::uint32_t varn_hash_next_quasiprime(std::uint32_t size, int direction) noexcept {
  constexpr std::uint32_t kLargestPrime = 4294967291U;
  // Both bounds are prime, so the steps end there at the latest and cannot wrap. From 24 the way
  // up passes 25, 26, 27 and 28 and ends at 29; the way down ends at 23. A product of larger
  // primes, such as 289, is accepted.
  size = std::clamp(size, 2U, kLargestPrime);
  while (hasSmallFactor(size)) size = direction < 0 ? size - 1 : size + 1;
  return size;
}

varnNameHash* varnGetNameHash() {
  static auto* const names = new varnNameHash;
  return names;
}

char const* varn_namehash_add(varnNameHash* names, char const* text) {
  if (char const* known = varn_namehash_find(names, text)) return known;
  // The text is stored first, and the view is made of the stored copy, not of the caller's. The
  // same text later yields the same pointer, so names can be compared by address.
  return names->index.insert(names->texts.emplace_back(text)).first->data();
}

char const* varn_namehash_find(varnNameHash const* names, char const* text) noexcept {
  auto const found = names->index.find(text);
  return found == names->index.end() ? nullptr : found->data();
}
