// A host may run the library on a thread of its own, with a stack far smaller than the main
// thread's. A walk over a user's data must not grow the native stack with the data; running it on
// such a thread shows, as a crash, a walk that does.

#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <pthread.h>

#include <gtest/gtest.h>

namespace zelo::test {

/// Runs `action` on a thread of its own with a stack of `bytes`, and waits for it. An exception
/// that `action` raises is raised again on the caller's thread.
inline void runOnStack(std::size_t bytes, std::function<void()> const& action) {
  struct Job {
    std::function<void()> const& action;
    std::exception_ptr error;
  } job{action, nullptr};
  auto const run = [](void* opaque) -> void* {
    auto& job = *static_cast<Job*>(opaque);
    try {
      job.action();
    } catch (...) {
      job.error = std::current_exception();
    }
    return nullptr;
  };

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, bytes);
  pthread_t thread;
  int const created = pthread_create(&thread, &attributes, run, &job);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(created, 0);
  pthread_join(thread, nullptr);
  if (job.error) std::rethrow_exception(job.error);
}

/// Runs `action` on a thread with a 1 MiB stack, as a host's worker thread may have.
inline void runOnSmallStack(std::function<void()> const& action) {
  runOnStack(std::size_t{1} << 20, action);
}

}  // namespace zelo::test
