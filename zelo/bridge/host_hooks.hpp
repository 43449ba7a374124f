// The library's side of hooks.hpp: each of these calls one hook, if the host has installed it.

#pragma once

#include <zelo/host/qv.hpp>
#include <zelo/types/upcalls.hpp>

namespace zelo {

void callPreLoadObjectFcn(qvArray const* saved);
/// `value` itself, or a new array to use in its place; `value` stays the caller's.
qvArray* callPostLoadObjectFcn(qvArray* value);
/// Whether the host has a hook that callPostLoadObjectFcn shows values to.
bool hasPostLoadObjectFcn();
bool callIsDbquitSetFcn();

/// Whether the host takes the file for a class definition. Never raises.
bool isClassDefinitionFile(char const* path);

}  // namespace zelo
