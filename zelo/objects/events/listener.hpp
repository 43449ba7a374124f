#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/core/noncopyable.hpp>
#include <boost/intrusive/list.hpp>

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

  void deepen(std::uint32_t levels) noexcept;
  void shallow(std::uint32_t levels) noexcept;
  /// Deletes the listener if it waits for that and nothing needs it any more.
  void deleteIfDone() noexcept;

  std::unique_ptr<ZELListenerOp> op_;
  RegistrationList<&ListenerRegistration::inListener> registrations_;  ///< Oldest first.
  std::uint32_t recursionLimit_ = 0;
  std::uint32_t depth_ = 0;  ///< The firings and the runs of the operation that are under way.
  /// Ends put off with a record of this listener's depth (CallbackNesting), which defer its deletion.
  std::uint32_t keptFor_ = 0;

 public:
  /// In the list of nested listeners while the depth is above 0.
  boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>
      nested_;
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
  CallbackNesting& operator=(CallbackNesting&& other) noexcept;
  ~CallbackNesting();

  /// Empty, and allocates nothing, while no listener is nested. Raises std::bad_alloc.
  static CallbackNesting capture();

  /// For its life, each listener that was captured is at least as deep as it was then.
  class Restored : boost::noncopyable {
   public:
    explicit Restored(CallbackNesting& nesting) noexcept;
    ~Restored();

   private:
    CallbackNesting& nesting_;
  };

 private:
  struct Level {
    ZELListenerI* listener;
    std::uint32_t depth;      ///< As captured.
    std::uint32_t added = 0;  ///< By the Restored that stands.
  };

  void release() noexcept;

  std::vector<Level> levels_;
};

/// Runs the listeners that are in `chain` now; what they do to it does not change this firing.
void fireListenerChain(ListenerChain const& chain, ZELEventData* data);

}  // namespace zelo
