// The decisions that belong to the host. Each setter replaces the hook that was installed before,
// and null removes it. A missing hook is skipped, or answers false.

#pragma once

#include <cstddef>

#include <zelo/core/export.hpp>
#include <zelo/host/qv.hpp>
#include <zelo/host/varn.hpp>

namespace zelo {

using ReferenceConversionFcn = void (*)(qvArray* value);
using IsHandleFcn = bool (*)(qvArray const* value);
using IsClassFcn = bool (*)(char const* text, std::size_t length, char const* path);
using VfileReadFcn = void (*)(varnMemoryContext* context, unsigned char** text, std::size_t* length,
                              char const* path);
using PreLoadObjectFcn = void (*)(qvArray const* saved);
using PostLoadObjectFcn = qvArray* (*)(qvArray* value);
using IsDbquitSetFcn = bool (*)();

/// Whether a value is one of the host's own handle objects.
ZELO_API void zeloSetIsHandleFcn(IsHandleFcn isHandle);

/// Change such a value in place when it leaves an object, and when it is stored in one.
ZELO_API void zeloSetExtIntConvFcns(ReferenceConversionFcn toExternal,
                                    ReferenceConversionFcn toInternal);

/// Reads a file into memory of `context`, which the library frees.
ZELO_API void zeloSetVfileReadFcn(VfileReadFcn read);

/// Whether the text of a file defines a class. Also makes the search path ask the library.
ZELO_API void zeloSetIsClassFcn(IsClassFcn isClass);

/// Hears of each saved value before it is loaded.
ZELO_API void zeloSetPreLoadObjectFcn(PreLoadObjectFcn preLoad);

/// Is shown each property value on its way into a saved set, and returns it or a new array to save
/// in its place.
ZELO_API void zeloSetPostLoadObjectFcn(PostLoadObjectFcn postLoad);

/// Whether the user has told the debugger to quit; asked when a call into the language fails.
ZELO_API void zeloSetIsDbquitSet(IsDbquitSetFcn isDbquitSet);

}  // namespace zelo
