#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include <zelo/core/listener.hpp>
#include <zelo/objects/events/listener_table.hpp>

namespace zelo {

class ZELListenerI final : public ZELListener {
 public:
  explicit ZELListenerI(ZELListenerOp* op) noexcept : op_(op) {}
  ~ZELListenerI() override;

  std::uint32_t getRecursionLimit() const override { return recursionLimit_; }
  void setRecursionLimit(std::uint32_t limit) override { recursionLimit_ = limit; }
  void destroy() override;

  /// Adding the same three twice makes two registrations. Raises VELKOR:class:InvalidHandle for a
  /// null container.
  void addSource(ZELInterfacePtr const& container, ZELInterfacePtr const& source,
                 ZELNameID const& event) override;
  /// Ends the oldest registration that matches, else the oldest of all, else nothing.
  void removeSource(ZELInterfacePtr const& container, ZELInterfacePtr const& source,
                    ZELNameID const& event) override;

  /// Runs the operation, unless the listener is nested too deeply or waits for its deletion. One
  /// that was made without an operation hears nothing.
  void runCallback(ZELEventData* data);

  /// A boost::intrusive_ptr to a listener is one level of its nesting, and defers its deletion.
  friend void intrusive_ptr_add_ref(ZELListenerI* listener) noexcept { listener->deepen(1); }
  friend void intrusive_ptr_release(ZELListenerI* listener) noexcept { listener->shallow(1); }

 private:
  friend class CallbackNesting;

  void deepen(std::uint32_t levels) noexcept {
    if (depth_ == 0 && levels > 0) joinNested();
    depth_ += levels;
  }
  void shallow(std::uint32_t levels) noexcept {
    if (levels == 0) return;
    depth_ -= levels;
    if (depth_ > 0) return;
    leaveNested();
    deleteIfDone();
  }
  /// Deletes the listener if it waits for that and nothing needs it any more.
  void deleteIfDone() noexcept {
    if (deletePending_ && depth_ == 0 && keptFor_ == 0) delete this;
  }

  /// The listeners whose depth is above 0 form a list, newest first.
  void joinNested() noexcept {
    nextNested_ = sNested;
    if (sNested) sNested->previousNested_ = this;
    sNested = this;
  }
  void leaveNested() noexcept {
    (previousNested_ ? previousNested_->nextNested_ : sNested) = nextNested_;
    if (nextNested_) nextNested_->previousNested_ = previousNested_;
    previousNested_ = nextNested_ = nullptr;
  }
  static inline ZELListenerI* sNested = nullptr;

  std::unique_ptr<ZELListenerOp> op_;
  RegistrationList<&ListenerRegistration::inListener> registrations_;  ///< Oldest first.
  ZELListenerI* previousNested_ = nullptr;
  ZELListenerI* nextNested_ = nullptr;
  std::uint32_t recursionLimit_ = 0;
  std::uint32_t depth_ = 0;  ///< The firings and the runs of the operation that are under way.
  /// Ends put off with a record of this listener's depth (CallbackNesting): they defer its
  /// deletion.
  std::uint32_t keptFor_ = 0;
  bool deletePending_ = false;
  bool closing_ = false;
};

/// How deep every listener is nested now, to be carried by work that is put off and done later,
/// when those firings and runs have returned: an object's end that waits for the outermost
/// release. Whatever that work then makes a listener hear counts as nested where the work was
/// caused, so a listener whose callback causes its own event through an end stays within its
/// recursion limit however the ends are run.
class CallbackNesting : boost::noncopyable {
 public:
  CallbackNesting() = default;
  CallbackNesting(CallbackNesting&& other) noexcept : levels_(std::move(other.levels_)) {}
  CallbackNesting& operator=(CallbackNesting&& other) noexcept {
    if (levels_) release();
    levels_ = std::move(other.levels_);
    return *this;
  }
  ~CallbackNesting() {
    if (levels_) release();
  }

  /// Empty, and allocates nothing, while no listener is nested. Raises std::bad_alloc.
  static CallbackNesting capture() { return ZELListenerI::sNested ? take() : CallbackNesting(); }

  /// For its life, each listener that was captured is at least as deep as it was then.
  class Restored : boost::noncopyable {
   public:
    explicit Restored(CallbackNesting& nesting) noexcept : nesting_(nesting) {
      if (nesting_.levels_) deepen();
    }
    ~Restored() {
      if (nesting_.levels_) shallow();
    }

   private:
    void deepen() noexcept;
    void shallow() noexcept;

    CallbackNesting& nesting_;
  };

 private:
  struct Level {
    ZELListenerI* listener;
    std::uint32_t depth;      ///< As captured.
    std::uint32_t added = 0;  ///< By the Restored that stands.
  };

  static CallbackNesting take();
  /// Lets go of the listeners.
  void release() noexcept;

  /// Null while no listener was nested, so that the many ends that wait with none stay small.
  std::unique_ptr<std::vector<Level>> levels_;
};

/// Runs the listeners that are in `chain` now; what they do to it does not change this firing.
void fireListenerChain(ListenerChain const& chain, ZELEventData* data);

}  // namespace zelo
