#pragma once

#include <zelo/host/qv.hpp>

namespace zelo {

/// The name under which the host knows our arrays.
inline constexpr char kOpaqueTypeName[] = "ZELO";

/// The descriptor that every array of ours carries. Asking for it starts the system.
qvOpaqueType const* getZELOTypeDescriptor();
void setZELOTypeDescriptor(qvOpaqueType const* descriptor);

}  // namespace zelo
