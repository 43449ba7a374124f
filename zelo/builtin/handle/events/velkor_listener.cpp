#include <zelo/bridge/calls/language_call.hpp>
#include <zelo/builtin/handle/events/velkor_listener.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {
namespace {

QvArrayHolder sourceArgument(ZELEventData const& data) {
  ZELInterfacePtr const source = data.getSource();
  return QvArrayHolder::persistent(source ? omCreateZELOScalarFromInterface(source)
                                          : qvCreateDoubleMatrix_730(0, 0));
}

QvArrayHolder eventDataArgument(ZELEventData& data) {
  qvArray const* const array = data.getEventDataArray();
  ScopeExit const release([&] { data.releaseUserData(array); });
  return QvArrayHolder::sharedCopyOf(array);
}

}  // namespace

void VelkorMultiListener::setCallback(qvArray const* callback) {
  callback_ = QvArrayHolder::persistent(qvCreateDeepCopy(callback));
}

void VelkorMultiListener::notify(ZELEventData* data) {
  if (!callback_) return;
  // Lack of memory on the way is reported too; the event must not go by unheard.
  try {
    // A copy, because the callback may replace itself while it runs.
    QvArrayHolder const callback = callback_;
    QvArrayHolder const source = sourceArgument(*data);
    QvArrayHolder const eventData = eventDataArgument(*data);
    qvArray const* inputs[] = {source.get(), eventData.get()};
    invokeFunctionHandle(callback.get(), 0, nullptr, 2, inputs);
  } catch (Quorvane::System::IUserException const& error) {
    qvWarningMsgIdAndTxt("VELKOR:callback:error", "Error occurred while executing callback:\n%s",
                         error.GetMessageTxt().c_str());
  }
}

}  // namespace zelo
