#include <exception>
#include <utility>

#include <tests/support/raises.hpp>
#include <zelo/host/varn.hpp>

RaisesMatcher::RaisesMatcher(std::string id, testing::Matcher<std::string const&> text)
    : id_(std::move(id)), text_(std::move(text)) {}

void RaisesMatcher::DescribeTo(std::ostream* out) const {
  *out << "raises " << id_ << " with a text that ";
  text_.DescribeTo(out);
}

void RaisesMatcher::DescribeNegationTo(std::ostream* out) const {
  *out << "does not raise " << id_ << " with a text that ";
  text_.DescribeTo(out);
}

bool RaisesMatcher::run(std::function<void()> const& action,
                        testing::MatchResultListener& listener) const {
  if (listener.IsInterested() && !unexplainedFailure_.empty()) {
    listener << std::exchange(unexplainedFailure_, {});
    return false;
  }

  bool matches = false;
  std::string outcome = "which raises nothing";
  try {
    action();
  } catch (Quorvane::System::IUserException const& error) {
    matches = error.GetID() == id_ && text_.Matches(error.GetMessageTxt());
    outcome = "which raises " + error.GetID() + " with the text " +
              testing::PrintToString(error.GetMessageTxt());
  } catch (std::exception const& error) {
    outcome = std::string("which throws an exception that is no user error: ") + error.what();
  }

  listener << outcome;
  unexplainedFailure_ = matches || listener.IsInterested() ? "" : outcome;
  return matches;
}
