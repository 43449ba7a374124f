#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <zelo/core/memory.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {

/// The attribute word of a call: in each group, the highest bit that any argument has.
std::uint32_t dominantAttributes(int count, qvArray const* const* arguments);

/// Chooses by attribute word among the implementations of one method of a built-in type, which
/// stay the dispatcher's. It runs nothing itself.
class Mfh_dominantAttributes final : public Mfunction_handle, public HostAllocated {
 public:
  /// The first implementation for a combination of attributes wins, and serves the combinations
  /// below it that have none. The first that names no combination serves all that remain; failing
  /// that, `fallback` does, which may be null.
  static std::unique_ptr<Mfh_dominantAttributes> buildDominantHandle(
      Mdispatcher* dispatcher, int classID, std::vector<Mfh_VELKOR_fn*> const& implementations,
      Mfh_VELKOR_fn* fallback);

  using Mfunction_handle::lookup;
  Mfunction_handle* lookup(int attributes) override;

  void dispatch_fh(int, qvArray**, int, qvArray**) override {}
  void dispatch_fh(droWorkspace*, int, qvArray**, int, qvArray**) override {}

 private:
  using Mfunction_handle::Mfunction_handle;

  static constexpr int kSlotCount = 28;

  bool isSlotEmpty(std::uint32_t attributes) { return slotOf(attributes) == nullptr; }
  Mfunction_handle*& slotOf(std::uint32_t attributes);
  void fillIn();

  std::array<Mfunction_handle*, kSlotCount> slots_{};
  Mfunction_handle* fallback_ = nullptr;
};

}  // namespace zelo
