// The members of a class as the cell arrays that the host's own tools read.

#pragma once

#include <cstddef>

#include <zelo/host/qv.hpp>

namespace zelo {

/// The columns of getClassMethodsCell. The last is never set.
enum MethodColumn : std::size_t {
  kMethodQualifiers,     ///< "Static" or empty.
  kMethodOutputs,        ///< "[a, b]"
  kMethodName,           ///< "area"
  kMethodQualifiedName,  ///< "geo.Shape.area", by the defining class.
  kMethodInputs,         ///< "(x, y)"
  kMethodRemark,
  kMethodColumnCount,
};

/// A new cell with a row for each visible public method of the class that a metadata array names.
/// It has no rows if the class is missing or fails to load.
qvArray* getClassMethodsCell(qvArray const* classArray, bool staticOrSealedOnly);

/// A new n-by-5 cell with a row for each visible property that the public may read.
qvArray* getPropertyNamesCell(qvArray const* array);

}  // namespace zelo
