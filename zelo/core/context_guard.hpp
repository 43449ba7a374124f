#pragma once

#include <utility>

#include <boost/core/noncopyable.hpp>

#include <zelo/host/qv.hpp>
#include <zelo/host/varn.hpp>

namespace zelo {

/// Fresh allocation-list and array-list contexts: the temporaries made while the guard lives are
/// destroyed with it.
class QvContextGuard : boost::noncopyable {
 public:
  QvContextGuard()
      : allocations_(qvEnterNewAllocListContext()), arrays_(qvEnterNewArrayListContext()) {}
  ~QvContextGuard() { restore(nullptr, 0); }

  /// Leaves the contexts now. The `count` arrays in `kept` pass to the enclosing context.
  void restore(qvArray* const* kept, std::size_t count) {
    if (std::exchange(restored_, true)) return;
    qvRestorePreviousAllocListContext(allocations_);
    qvExitArrayListContext(arrays_, kept, count, true);
  }

  /// Leaves the contexts now, and returns `result`, which passes to the enclosing context.
  qvArray* keep(qvArray* result) {
    restore(&result, result ? 1 : 0);
    return result;
  }

 private:
  qvAllocListContext allocations_;
  qvArrayListContext arrays_;
  bool restored_ = false;
};

/// What surrounds a call into the language: fresh contexts and, inside them, a clean-up scope.
class LanguageCallGuard : public QvContextGuard {
  Quorvane::System::_varnCleanupControl cleanup_;
};

}  // namespace zelo
