#pragma once

#include <cstdint>
#include <memory>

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
  friend void intrusive_ptr_add_ref(ZELListenerI* listener) noexcept { ++listener->depth_; }
  friend void intrusive_ptr_release(ZELListenerI* listener) noexcept {
    if (--listener->depth_ == 0 && listener->deletePending_) delete listener;
  }

 private:
  std::unique_ptr<ZELListenerOp> op_;
  RegistrationList<&ListenerRegistration::inListener> registrations_;  ///< Oldest first.
  std::uint32_t recursionLimit_ = 0;
  std::uint32_t depth_ = 0;  ///< The firings and the runs of the operation that are under way.
  bool deletePending_ = false;
  bool closing_ = false;
};

/// Runs the listeners that are in `chain` now; what they do to it does not change this firing.
void fireListenerChain(ListenerChain const& chain, ZELEventData* data);

}  // namespace zelo
