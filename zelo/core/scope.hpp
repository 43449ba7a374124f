#pragma once

#include <type_traits>
#include <utility>

#include <boost/core/noncopyable.hpp>

namespace zelo {

/// Runs an action when its scope ends, however it ends, unless it was dismissed before.
template <class Action>
class [[nodiscard]] ScopeExit : boost::noncopyable {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() {
    if (armed_) action_();
  }

  void dismiss() { armed_ = false; }

 private:
  Action action_;
  bool armed_ = true;
};

/// Gives a variable another value for the length of a scope.
template <class T>
class [[nodiscard]] ScopedValue : boost::noncopyable {
 public:
  ScopedValue(T& variable, std::type_identity_t<T> value)
      : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
  ~ScopedValue() { variable_ = std::move(saved_); }

 private:
  T& variable_;
  T saved_;
};

}  // namespace zelo
