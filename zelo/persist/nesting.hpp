#pragma once

#include <boost/core/noncopyable.hpp>

#include <zelo/core/errors.hpp>

namespace zelo {

/// How deep the mutually recursive walks of a save or a load are, in units of stack: a cell or a
/// struct takes one, an object several.
///
/// A save and a load walk objects on stacks of their own, so a chain of any length makes the round
/// trip, and so do custom saves nested as deeply as a save lets them. What recurses (cells, a
/// constructor's arguments) ends at the bound with an error.
class Nesting {
 public:
  static constexpr int kContainer = 1;
  static constexpr int kObject = 4;
  static constexpr char kTooDeepID[] = "VELKOR:class:nestingLimit";

  /// One more level, for a scope. Raises kTooDeepID.
  class Level : boost::noncopyable {
   public:
    Level(Nesting& nesting, int cost) : nesting_(nesting), cost_(cost) {
      if (!nesting.hasRoomFor(cost)) raise(ZELMsgException(kTooDeepID, kTooDeepText));
      nesting_.depth_ += cost_;
    }
    ~Level() { nesting_.depth_ -= cost_; }

   private:
    Nesting& nesting_;
    int cost_;
  };

  bool isOutermost() const { return depth_ == 0; }

 private:
  static constexpr char kTooDeepText[] = "The value is nested too deeply to be saved or loaded.";
  /// Room for some thousands of containers, each object inside them taking a few more.
  static constexpr int kMaxDepth = 4096;

  bool hasRoomFor(int cost) const { return depth_ + cost <= kMaxDepth; }

  int depth_ = 0;
};

}  // namespace zelo
