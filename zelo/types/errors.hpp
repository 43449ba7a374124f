#pragma once

// The errors of the data types, besides those in <zelo/core/errors.hpp>.

#include <zelo/core/data_type.hpp>
#include <zelo/core/errors.hpp>

namespace zelo {

/// (type)
using TypeRedefinedMsgException =
    CatalogError<"VELKOR:class:TypeRedefined", Message::ERR_ZELO_TYPE_REDEFINED>;
/// (name)
using InvalidEnumValueMsgException =
    CatalogError<"VELKOR:class:InvalidEnum", Message::ERR_ZELO_INVALID_ENUM_VALUE_EXCEPTION>;

using RequireVectorMsgException =
    CatalogError<"VELKOR:class:RequireVector", Message::ERR_ZELO_REQUIRE_VECTOR>;
using RequireMatrixMsgException =
    CatalogError<"VELKOR:class:RequireMatrix", Message::ERR_ZELO_REQUIRE_MATRIX>;
/// (number of dimensions)
using RequireNDimsMsgException =
    CatalogError<"VELKOR:class:RequireNDims", Message::ERR_ZELO_REQUIRE_NDIMS>;
using RequireNumericMsgException =
    CatalogError<"VELKOR:class:RequireNumeric", Message::ERR_ZELO_REQUIRE_NUMERIC>;
using RequireRealMsgException =
    CatalogError<"VELKOR:class:RequireReal", Message::ERR_ZELO_REQUIRE_REAL>;
using RequireNumberMsgException =
    CatalogError<"VELKOR:class:RequireNumber", Message::ERR_ZELO_REQUIRE_NUMBER>;
using RequireLogicalMsgException =
    CatalogError<"VELKOR:class:RequireLogical", Message::ERR_ZELO_REQUIRE_LOGICAL>;
using RequireCharMsgException =
    CatalogError<"VELKOR:class:RequireChar", Message::ERR_ZELO_REQUIRE_CHAR>;

using VectorSizeMismatchMsgException =
    CatalogError<"VELKOR:class:PoolSizeMismatch", Message::ERR_ZELO_POOL_SIZE_MISMATCH>;
/// (highest index, as a text)
using InvalidIndexMsgException =
    CatalogError<"VELKOR:class:PoolInvalidIndex", Message::ERR_ZELO_POOL_INVALID_INDEX>;

/// Raises the error that `type` has against `value`, such as VELKOR:class:RequireScalar. A write by
/// dot, by set and from a class file check what they converted with this, so that all refuse alike.
inline void requireValidValue(ZELDataType const& type, ZELValue value) {
  ZELMsgException refusal;
  if (!type.isValueValid(value, refusal)) raise(refusal);
}

}  // namespace zelo
