#pragma once

#include <zelo/core/class.hpp>

namespace zelo {

/// Adds the two forms of `notify`: without and with event data.
void addNotifyMethods(ZELClass& handleClass);

}  // namespace zelo
