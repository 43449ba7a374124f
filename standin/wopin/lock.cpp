/*
 * Counts the module locks that are held; an unlock too many leaves the count at zero.
 */
#include <standin/wopin/control.hpp>
#include <zelo/host/wopin.hpp>

namespace {

int locks = 0;

}  // namespace

void wopinLock() noexcept { ++locks; }

void wopinUnlock() noexcept {
  if (locks > 0) --locks;
}

int standin::moduleLockCount() noexcept { return locks; }
