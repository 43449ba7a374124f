#pragma once

#include <zelo/core/export.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Describes one member of an enumeration class. What it returns is its own; null means none.
class ZELO_API ZELEnumInfo {
 public:
  virtual ~ZELEnumInfo() = default;

  virtual char const* getName() const = 0;
  virtual char const* getDescription() const { return nullptr; }
  virtual char const* getDetailedDescription() const { return nullptr; }
  virtual qvArray* getValue() = 0;
  /// Whether the info is deleted with its meta.EnumeratedValue object.
  virtual bool isDestructible() const { return false; }
};

}  // namespace zelo
