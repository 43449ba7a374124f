#pragma once

// The constructors of class files. The work goes through the current construction frame, where
// each finds its object; what its first output slot is handed (a copy of the frame's result, or
// nothing while that holds no object) goes unread. Each leaves the constructed objects there.

#include <zelo/classdef/members/method_info.hpp>

namespace zelo {

/// The constructor as the file writes it.
class MConstructorMI final : public MMethodInfo {
 public:
  using MMethodInfo::MMethodInfo;

  void invoke(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
              qvArray const** prhs) override;
  bool isStatic() const override { return false; }
  /// Raises VELKOR:class:abstractConstructor, whatever the value.
  void setAbstract(bool abstract) override;
};

/// That of an enumeration with superclasses. It runs their constructors, never its own body.
class MEnumConstructorMI final : public MMethodInfo {
 public:
  explicit MEnumConstructorMI(MethodSource const& source);

  /// Raises VELKOR:class:InvalidEnum unless each element of the result equals a member.
  void invoke(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
              qvArray const** prhs) override;
};

/// That of an enumeration without superclasses. It is private, and only makes an object.
class MPureEnumConstructorMI final : public MMethodInfo {
 public:
  explicit MPureEnumConstructorMI(MethodSource const& source);

  void invoke(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
              qvArray const** prhs) override;
};

}  // namespace zelo
