// EXPECT_THAT([&] { ... }, Raises("VELKOR:class:InvalidHandle", "Invalid or deleted object."));

#pragma once

#include <functional>
#include <ostream>
#include <string>

#include <gmock/gmock.h>

/// Matches a callable that raises a user error with the given identifier and text.
class RaisesMatcher {
 public:
  using is_gtest_matcher = void;

  RaisesMatcher(std::string id, testing::Matcher<std::string const&> text);

  template <typename Callable>
  bool MatchAndExplain(Callable const& callable, testing::MatchResultListener* listener) const {
    return run([&] { static_cast<void>(callable()); }, *listener);
  }

  void DescribeTo(std::ostream* out) const;
  void DescribeNegationTo(std::ostream* out) const;

 private:
  bool run(std::function<void()> const& action, testing::MatchResultListener& listener) const;

  std::string id_;
  testing::Matcher<std::string const&> text_;
  // GoogleTest matches a second time to explain a failure. By then the action may do something
  // else, so the explanation comes from the run that failed.
  mutable std::string unexplainedFailure_;
};

/// `text` is the whole text or a matcher, such as HasSubstr.
inline RaisesMatcher Raises(std::string id,
                            testing::Matcher<std::string const&> text = testing::_) {
  return {std::move(id), std::move(text)};
}
