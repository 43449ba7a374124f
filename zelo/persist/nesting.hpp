#pragma once

#include <boost/core/noncopyable.hpp>

#include <zelo/core/errors.hpp>

namespace zelo {

/// How deep the mutually recursive walks of a save or a load are, in units of stack: a cell or a
/// struct takes one, an object several.
///
/// Past the first bound a save only numbers an object, and puts the rest of its work off until the
/// walk has come back up; a load has no need of it, since it restores objects on a stack of its
/// own. So a chain of any length makes the round trip. What neither puts off (cells, custom saves
/// and loads, a constructor's arguments) ends at the second bound with an error.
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
  bool shouldPutOff() const { return depth_ >= kPutOffDepth; }

 private:
  static constexpr char kTooDeepText[] = "The value is nested too deeply to be saved or loaded.";
  static constexpr int kPutOffDepth = 3072;
  /// Room for the 500 custom saves that may nest, each with a few containers around the next.
  static constexpr int kMaxDepth = 4096;

  bool hasRoomFor(int cost) const { return depth_ + cost <= kMaxDepth; }

  int depth_ = 0;
};

}  // namespace zelo
