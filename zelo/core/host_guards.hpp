// Settings of the host that hold for the length of a scope.

#pragma once

#include <cstdint>

#include <boost/core/noncopyable.hpp>

#include <zelo/host/drosk/dispatcher.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// kQvErrorModeOff is for questions that must not report errors, kQvErrorModeAll for user code.
class ErrorModeGuard : boost::noncopyable {
 public:
  explicit ErrorModeGuard(std::uint32_t mode) noexcept : previous_(qvSetErrorMode(mode)) {}
  ~ErrorModeGuard() { qvSetErrorMode(previous_); }

 private:
  std::uint32_t previous_;
};

/// Books the time to one bin of the dispatcher's cycle counter, if that is switched on.
class CounterBinGuard : boost::noncopyable {
 public:
  explicit CounterBinGuard(droCounterBin bin) noexcept
      : previous_(counter().isActive() ? counter().privateEnterBin(bin) : -1) {}
  ~CounterBinGuard() {
    if (previous_ >= 0 && counter().isActive()) counter().privateRevertBin(previous_);
  }

 private:
  static varnCpuCycleCounter& counter() noexcept { return Mdispatcher::dro_counter; }

  int previous_;
};

}  // namespace zelo
