#pragma once

#include <zelo/host/tolpa.hpp>

namespace zelo {

/// Has packages and classes follow `path` from now on, starting with those of the current folder.
void registerPathInterest(tolPath path);

/// These load the package if need be. `qualifiedName` is such as "geo.distance".
bool packageExists(char const* packageName);
bool isPackageFunction(char const* qualifiedName);

}  // namespace zelo
