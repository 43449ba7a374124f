#include <zelo/core/context.hpp>
#include <zelo/core/upcalls.hpp>

namespace zelo {

ZELContext& ZELContext::start() {
  instance_ = new ZELContext;

  instance_->interfaceData_ = createInterfaceData();
  createMetaPackage();
  registerZELOOpaqueType();
  registerBuiltinTypes();
  getFileWrapperClass();
  registerBuiltinValueClasses();
  registerGxsetgetClass();
  registerHeterogeneousHandleClass();
  registerPartialPropNameFilterClass();
  return *instance_;
}

}  // namespace zelo
