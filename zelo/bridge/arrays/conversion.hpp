#pragma once

#include <zelo/host/qv.hpp>

namespace zelo {

/// The switch that lets `struct` take objects apart.
inline constexpr char kStructConversionFeature[] = "ObjectToStructConversion";

/// A new array of the class `target`: a struct of the first object's properties, the result of a
/// method named like that class, or the wrapped value. Null if there is no way.
qvArray* omCreateConvertedCopy(qvArray const* array, qvClassID target);

}  // namespace zelo
