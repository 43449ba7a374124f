#include <utility>

#include <zelo/bridge/upcalls.hpp>
#include <zelo/builtin/handle/events/event_package.hpp>

namespace zelo {
namespace {

struct EventsPackageInfo final : ZELPackageInfo {
  char const* getName() const override { return "event"; }
  char const* getDescription() const override {
    return "The package containing classes used in the processing of events";
  }
  void setPackage(ZELPackage*) override {}
};

void createEventPackage() {
  ZELPackage::addPackage(new EventsPackageInfo);
  ZELPackage& package = *ZELPackage::getPackage(knownName<"event">());
  addEventDataClasses(package);
  addListenerClasses(package);
}

}  // namespace

ZELNameID const& getDefaultEventDataClassName() {
  // Interning may start the system, and making the package finalises classes: both come back here.
  ZELNameID const& name = knownName<"event.EventData">();
  static bool packageMade = false;
  if (!std::exchange(packageMade, true)) createEventPackage();
  return name;
}

}  // namespace zelo
