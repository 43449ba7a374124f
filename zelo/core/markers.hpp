#pragma once

// Empty bases by which an info asks the class model for special treatment.

namespace zelo {

/// A class or member that the meta package does not list.
struct InvisibleMetaData {};

/// A class that the dispatcher is not told of.
struct NoDispatcherClassInfo {};

/// A class that the dispatcher is told cannot be constructed.
struct NoConstructClassInfo {};

/// A method that a subclass may override with any access.
struct PlaceholderMethodInfo {};

/// Whether `info` is not null and derives from `Marker`.
template <class Marker, class Info>
bool isMarked(Info const* info) {
  return dynamic_cast<Marker const*>(info) != nullptr;
}

}  // namespace zelo
