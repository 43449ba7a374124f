#pragma once

namespace zelo {

/// Starts the system, and registers its feature switches and commands with the host. Only the
/// first call does anything.
void registerFeatureSwitches();

/// Tells the host's compiler, if one has registered, that what it knows of classes is stale.
void notifyClassDefinitionsChanged();

}  // namespace zelo
