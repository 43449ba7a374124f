#pragma once

// How the host's compiler and its external modules reach the library. Both are defined in
// zelo/bridge.

#include <zelo/core/class_info.hpp>

namespace zelo {

/// The host's compiler, which wants to know when what it has learnt about classes is stale.
class ZELO_API ZELJITInterface {
 public:
  /// Makes `jit`, which stays the caller's, the one that is told. It replaces any other.
  static void registerZELJITInterface(ZELJITInterface* jit);
  /// From now on nobody is told, whatever the argument.
  static void deregisterZELJITInterface(ZELJITInterface* jit);

  virtual ~ZELJITInterface() = default;
  /// A class was cleared, changed or defined anew.
  virtual void classDefinitionsChanged() = 0;
  /// The library never calls this.
  virtual void functionDefinitionsChanged() = 0;
};

/// The module of a class that is implemented in an external module. When it gains its first user
/// or loses its last, it calls the module's function without arguments.
class ZELO_API WopinFileInterface : public ZELModule {
 public:
  /// The interface to the external module `name`, which the caller owns.
  static WopinFileInterface* create(char const* name);

  /// True until clearStateFlag.
  virtual bool getStateFlag() const = 0;
  /// For the module's function: during such a call, locks or unlocks the module in memory.
  virtual void applyLockState() = 0;
  virtual void clearStateFlag() = 0;
};

}  // namespace zelo
