#include <zelo/core/class_info.hpp>

namespace zelo {

bool ZELClassInfo::isInstanceLeaf() const {
  ZELConnectivity const connectivity = getConnectivity();
  return connectivity == ZELConnectivity::None || connectivity == ZELConnectivity::Leaf;
}

bool ZELClassInfo::customSave(ZELInterfacePtr const&, ZELValue&, ZELDataTypePtr&) { return false; }

void ZELClassInfo::customLoad(ZELInterfacePtr&, ZELValue, ZELDataTypePtr const&) {}

}  // namespace zelo
