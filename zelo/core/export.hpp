#pragma once

/// Marks what libzelo.so exports. Everything else in the library is hidden.
#define ZELO_API __attribute__((visibility("default")))
