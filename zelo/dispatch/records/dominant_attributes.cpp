// An attribute word has three groups of bits, and a dominant combination has one bit of each: one
// of bits 30 and 31, one of bits 23 to 29, and one of bits 21 and 22. The slots are a 2-by-7-by-2
// table of these in that order, the last group varying fastest.

#include <bit>

#include <zelo/dispatch/records/dominant_attributes.hpp>

namespace zelo {
namespace {

using Attributes = Mtypeidx_attributes;

constexpr int kNoSlot = -1;
constexpr int kStrides[Attributes::kGroupCount] = {14, 2, 1};

/// The place of a group's bit within the group.
constexpr int rankIn(int group, std::uint32_t bit) {
  return std::countr_zero(bit) - std::countr_zero(Attributes::vBitLo[group]);
}

constexpr int widthOf(int group) { return rankIn(group, Attributes::vBitHi[group]) + 1; }

static_assert(widthOf(0) == 2 && widthOf(1) == 7 && widthOf(2) == 2);

/// Leaves each group its highest bit, or its default bit if it has none.
std::uint32_t reduceGroups(std::uint32_t word) {
  for (int group = 0; group < Attributes::kGroupCount; ++group) {
    std::uint32_t const bits = word & Attributes::vGroup[group];
    word = (word & ~bits) | (bits ? std::bit_floor(bits) : Attributes::vBitDef[group]);
  }
  return word;
}

int dominantSlot(std::uint32_t word) {
  std::uint32_t rest = reduceGroups(word);
  int slot = 0;
  for (int group = 0; group < Attributes::kGroupCount; ++group) {
    slot += kStrides[group] * rankIn(group, rest & Attributes::vGroup[group]);
    rest &= ~Attributes::vGroup[group];
  }
  return rest == 0 ? slot : kNoSlot;
}

}  // namespace

std::uint32_t dominantAttributes(int count, qvArray const* const* arguments) {
  std::uint32_t word = 0;
  for (int i = 0; i < count; ++i) word |= arguments[i]->get_attributes();
  return reduceGroups(word == Attributes::kAny ? 0 : word);
}

std::unique_ptr<Mfh_dominantAttributes> Mfh_dominantAttributes::buildDominantHandle(
    Mdispatcher* dispatcher, int classID, std::vector<Mfh_VELKOR_fn*> const& implementations,
    Mfh_VELKOR_fn* fallback) {
  auto handle = std::make_unique<Mfh_dominantAttributes>(dispatcher, classID);
  for (Mfh_VELKOR_fn* const implementation : implementations) {
    std::uint32_t const attributes = implementation->get_attributes();
    if (handle->isSlotEmpty(attributes)) handle->slotOf(attributes) = implementation;
  }
  handle->fillIn();
  if (!handle->fallback_) handle->fallback_ = fallback;
  return handle;
}

Mfunction_handle* Mfh_dominantAttributes::lookup(int attributes) {
  Mfunction_handle* const chosen = slotOf(static_cast<std::uint32_t>(attributes));
  return chosen ? chosen : fallback_;
}

Mfunction_handle*& Mfh_dominantAttributes::slotOf(std::uint32_t attributes) {
  int const slot = dominantSlot(attributes);
  return slot == kNoSlot ? fallback_ : slots_[slot];
}

// Group by group, from the last, each implementation spreads downwards over the empty slots.
void Mfh_dominantAttributes::fillIn() {
  for (int group = Attributes::kGroupCount - 1; group >= 0; --group) {
    int const stride = kStrides[group];
    for (int slot = kSlotCount - 1; slot >= 0; --slot) {
      bool const hasLower = slot / stride % widthOf(group) > 0;
      if (hasLower && !slots_[slot - stride]) slots_[slot - stride] = slots_[slot];
    }
  }
}

}  // namespace zelo
