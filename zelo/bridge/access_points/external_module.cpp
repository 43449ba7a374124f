#include <cstdint>

#include <zelo/core/access_points.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/memory.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/host/drosk.hpp>
#include <zelo/host/wopin.hpp>

namespace zelo {
namespace {

Mlm_VELKOR_fn* findModule(char const* name) {
  Mdispatcher* const dispatcher = Mdispatcher::pDMain;
  char const* file = nullptr;
  if (!dispatcher ||
      droSearchFile(name, dispatcher->get_cwd(), dispatcher->get_path(), &file) < 1) {
    return nullptr;
  }
  return dispatcher->create_fh_VELKOR_fn(file, nullptr)->get_module();
}

/// The host locks only the module that is running. So the way to have one locked is to call it, and
/// to have it call back.
class WopinFileInterfaceI final : public WopinFileInterface, public HostAllocated {
 public:
  explicit WopinFileInterfaceI(char const* name) : module_(findModule(name)) {}

  void lock() override {
    if (++useCount_ == 1) runEntryFunction();
  }

  void unlock() override {
    if (--useCount_ == 0) runEntryFunction();
  }

  void applyLockState() override {
    if (calling_) useCount_ > 0 ? wopinLock() : wopinUnlock();
  }

  bool getStateFlag() const override { return stateFlag_; }
  void clearStateFlag() override { stateFlag_ = false; }

 private:
  void runEntryFunction() {
    if (!module_) return;
    ScopedValue const calling(calling_, true);
    module_->load();
    QvArrayHolder unwanted;
    module_->get_FunctionHandle()->dispatch(0, unwanted.slot(), 0, nullptr);
  }

  Mlm_VELKOR_fn* module_;  ///< Null if the file is not on the path.
  std::uint64_t useCount_ = 0;
  bool stateFlag_ = true;
  bool calling_ = false;
};

}  // namespace

WopinFileInterface* WopinFileInterface::create(char const* name) {
  return new WopinFileInterfaceI(name);
}

}  // namespace zelo
