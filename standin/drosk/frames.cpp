#include <standin/drosk/control.hpp>

namespace {

/// Low enough for the stack of a build with sanitizers.
constexpr int kMaxCallDepth = 500;

template <class Predicate>
Mfh_VELKOR_fn* innermost(droCallFrame const* frame, Predicate matches) {
  while (frame && !matches(*frame->function)) frame = frame->next;
  return frame ? frame->function : nullptr;
}

bool isWrittenInLanguage(Mfh_VELKOR_fn const& function) {
  return function.get_module() && function.get_module()->get_kind() == Mlm_KIND_FILE;
}

}  // namespace

standin::CallFrame::CallFrame(Mfh_VELKOR_fn& function) {
  Mdispatcher& dispatcher = *function.get_dispatcher();
  droCallFrame* const caller = dispatcher.get_frame();
  int const firstDepth = &function == dispatcher.get_top_level_function() ? 0 : 1;
  frame_ = {&function, caller, caller ? caller->depth + 1 : firstDepth};
  if (frame_.depth > kMaxCallDepth) {
    qvErrMsgIdAndTxt("VELKOR:recursionLimit", "Maximum recursion limit of %d reached.",
                     kMaxCallDepth);
  }
  dispatcher.set_frame(&frame_);
}

standin::CallFrame::~CallFrame() { frame_.function->get_dispatcher()->set_frame(frame_.next); }

Mfh_VELKOR_fn* Mdispatcher::GetCurrentlyExecutingFunctionScope() const {
  return frame_ ? frame_->function : nullptr;
}

Mfh_VELKOR_fn* Mdispatcher::GetCurrentlyExecutingFunctionNotBuiltin() const {
  return innermost(frame_, [](Mfh_VELKOR_fn const& function) { return function.is_recorded(); });
}

Mfh_VELKOR_fn* Mdispatcher::GetCurrentlyExecutingFunctionProtectedScope() const {
  return innermost(frame_, isWrittenInLanguage);
}

Mfh_VELKOR_fn* Mdispatcher::GetPreviouslyExecutingFunctionProtectedScope() const {
  return innermost(frame_ ? frame_->next : nullptr, isWrittenInLanguage);
}

Mfh_VELKOR_fn* Mdispatcher::GetPreviouslyExecutingFunctionScope(
    Mfh_VELKOR_fn const* function) const {
  droCallFrame const* frame = frame_;
  while (frame && frame->function != function) frame = frame->next;
  return frame && frame->next ? frame->next->function : nullptr;
}
