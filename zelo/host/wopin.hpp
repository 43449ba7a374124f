// The host's external-module library, which loads and unloads compiled extensions.

#pragma once

#pragma GCC visibility push(default)

/// Keeps the running extension in memory, until as many calls of wopinUnlock have been made.
void wopinLock() noexcept;
void wopinUnlock() noexcept;

#pragma GCC visibility pop
