#pragma once

// The types that exist from start-up on.

namespace zelo {

/// The fundamental types, "string", "any", the array types of the host's classes, and their
/// converters. The package `meta` must exist.
void registerBuiltinDataTypes();

/// "MemberAccess", "ClassAccess" and "connectivity". They come after the types above.
void registerBuiltinEnumerations();

}  // namespace zelo
