#pragma once

// The delete method of a handle class is called in two roles. Called by anyone, it only asks for
// its objects to be ended, which does nothing more for an object whose end is under way. The end
// of each object then calls the delete method of each of its classes, once, and only that call
// runs the body.

#include <zelo/classdef/members/method_info.hpp>

namespace zelo {

class MDestructorMI final : public MMethodInfo {
 public:
  using MMethodInfo::MMethodInfo;

  /// A user error of the body becomes the warning VELKOR:class:DestructorError, and any other
  /// exception is dropped.
  void invoke(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
              qvArray const** prhs) override;

  /// These raise, whatever the value.
  void setStatic(bool isStatic) override;
  void setAbstract(bool abstract) override;
  void setSealed(bool sealed) override;

 private:
  void runBodyDespiteErrors(ZELClient const* caller, ZELInterface* object);
  void runBody(ZELClient const* caller, ZELInterface* object);
};

}  // namespace zelo
