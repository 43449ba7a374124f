#pragma once

// What notify, addlistener and the listeners' constructors all ask of their inputs.

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/listeners/multi_listener.hpp>
#include <zelo/core/class.hpp>

namespace zelo {

/// The class of the array `sources`. Raises VELKOR:class:InvalidHandle if it is gone.
inline ZELClass& classOfSources(qvArray const* sources) {
  ZELClass* const cls = omGetArrayClass(sources, /*load=*/true);
  if (!cls) raiseInvalidHandle();
  return *cls;
}

/// The text of `event`. Raises VELKOR:class:invalidEvent, with the class of `objects`, unless that
/// is the name of a property event.
inline ZELNameID requirePropertyEvent(qvArray const* event, qvArray const* objects) {
  ZELNameID name = qvArrayToStdString(event).c_str();
  if (!ZELInterface::isValidPropertyEvent(name))
    raiseInvalidEvent(name.c_str(), qvGetClassName(objects));
  return name;
}

}  // namespace zelo
