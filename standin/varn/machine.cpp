// The machine's number format, and timing. Where a host would count cycles, the stand-in counts
// how often each bin is entered.

#include <bit>
#include <map>
#include <utility>

#include <zelo/host/varn.hpp>

namespace {

enum FormatType { kLittleEndian, kBigEndian };

std::map<int, unsigned long>& entriesByBin() {
  static auto& entries = *new std::map<int, unsigned long>;
  return entries;
}

}  // namespace

int varnGetFormatType() noexcept {
  return std::endian::native == std::endian::big ? kBigEndian : kLittleEndian;
}

int varnGetFormatEndian(int formatType) noexcept { return formatType == kBigEndian ? 1 : 0; }

int varnCpuCycleCounter::privateEnterBin(int bin) noexcept {
  ++entriesByBin()[bin];
  return std::exchange(bin_, bin);
}

void varnCpuCycleCounter::privateRevertBin(int previous) noexcept { bin_ = previous; }

void varnTimeInfoClear() { entriesByBin().clear(); }

void varnTimeInfoDisplay() {
  if (entriesByBin().empty()) varnPrintf("No timing information.\n");
  for (auto const& [bin, entries] : entriesByBin()) varnPrintf("bin %d: %lu\n", bin, entries);
}
