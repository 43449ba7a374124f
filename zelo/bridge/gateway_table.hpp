// The library's built-in functions. The host pairs them, by position, with names of its own.

#pragma once

#include <cstddef>
#include <cstdint>

#include <zelo/core/export.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

inline constexpr std::size_t kGatewayCount = 22;

/// The values by which the host recognises the table.
inline constexpr std::uint32_t kGatewayTableTag = 0x4F4C455A;
inline constexpr std::uint32_t kGatewayTableVersion = 1;

struct GatewayTable {
  qvGateway const* entries;
  std::uint64_t tag;
  std::uint64_t version;
  std::uint64_t count;
};

static_assert(sizeof(GatewayTable) == 32 && offsetof(GatewayTable, count) == 24);

/// The entries, and the header that leads to them. Both last as long as the process.
ZELO_API qvGateway const* QueryVKFcns_zelo();
ZELO_API GatewayTable const* QueryVKFcnTable_zelo();

}  // namespace zelo
