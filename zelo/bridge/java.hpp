// The library's side of the host's bridge to Java. Nothing here calls Java itself. The bridge's
// converters are JavaTypeConversions, in <zelo/core/type_capabilities.hpp>.

#pragma once

#include <vector>

#include <zelo/core/export.hpp>
#include <zelo/core/fwd.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

class ZELOJListener;

using JavaFcn = qvArray* (*)(ZELInterface* object);
using JavaEventFcn = void (*)(void* userData, ZELEventData* event);
using JavaReleaseFcn = void (*)(void* userData);

/// Installs what the method `java` of a JavaVisible object answers with; null removes it.
ZELO_API void zeloSetJavaFcn(JavaFcn toJava);

/// Listens, as the public, to `eventName` of each source as each container sends it, and keeps none
/// of them alive. Either callback may be null.
///
/// The listener lasts until omDeleteJavaListener. With `autoDestroy` it also ends when its last
/// container is destroyed or, for ObjectBeingDestroyed itself, once it has been called. Its end is
/// when `onRelease` gets `userData` back. If this raises, the data stays the caller's.
ZELO_API ZELOJListener* omCreateZELOJListener(JavaEventFcn onEvent, JavaReleaseFcn onRelease,
                                              void* userData, std::vector<ZELInterface*> containers,
                                              std::vector<ZELInterface*> sources,
                                              char const* eventName, bool autoDestroy);

ZELO_API void omDeleteJavaListener(ZELOJListener* listener);
ZELO_API void omEnableJavaListener(ZELOJListener* listener, bool enable);
ZELO_API bool omIsEnabledJavaListener(ZELOJListener* listener);

}  // namespace zelo
