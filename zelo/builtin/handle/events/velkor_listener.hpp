#pragma once

#include <zelo/bridge/listeners/multi_listener.hpp>

namespace zelo {

/// The instance data of event.listener and event.proplistener: a multi-listener that calls a
/// function handle with the event's source and its event data.
class VelkorMultiListener final : public ZELMultiListener {
 public:
  /// Stays the listener's own; null until it is set.
  qvArray* getCallback() const { return callback_.get(); }
  /// Keeps a deep copy.
  void setCallback(qvArray const* callback);

  /// An error of the callback becomes the warning VELKOR:callback:error.
  void notify(ZELEventData* data) override;

 private:
  QvArrayHolder callback_;
};

}  // namespace zelo
