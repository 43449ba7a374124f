#pragma once

#include <zelo/core/context.hpp>
#include <zelo/core/memory.hpp>

namespace zelo {

class ConstructionFrame;
class LoadingClassEntry;

/// What is in progress while the library waits for code in the language. Both are the innermost
/// links of chains that live on the call stack, and are null between two calls of the host.
class VelkorInterfaceData : public HostAllocated {
 public:
  LoadingClassEntry const* loadingClass = nullptr;
  ConstructionFrame* construction = nullptr;
};

inline VelkorInterfaceData& interfaceData() { return getSystemContext().interfaceData(); }

}  // namespace zelo
