#pragma once

#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/generic/generic_members.hpp>

namespace zelo {

/// An event that a class file declares.
class MEventInfo final : public ZELGenericEventI {
 public:
  explicit MEventInfo(ZELString name)
      : ZELGenericEventI(std::move(name), getDefaultEventDataClassName()) {}
};

}  // namespace zelo
