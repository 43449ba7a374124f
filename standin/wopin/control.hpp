// What a test can see in the stand-in's external-module library.

#pragma once

namespace standin {

/// The calls of wopinLock that no wopinUnlock has answered.
int moduleLockCount() noexcept;

}  // namespace standin
