#pragma once

// The delete method of a handle class is called in two roles. Called by anyone, it only asks for
// its objects to be ended, which does nothing more for an object whose end is under way. The end
// of each object then runs the body of the delete method of each of its classes, once.

#include <zelo/classdef/members/method_info.hpp>
#include <zelo/classes/destructor_body.hpp>

namespace zelo {

class MDestructorMI final : public MMethodInfo, public DestructorBody {
 public:
  using MMethodInfo::MMethodInfo;

  /// Asks for the end of each object given.
  void invoke(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
              qvArray const** prhs) override;
  /// A user error of the body becomes the warning VELKOR:class:DestructorError, and any other
  /// exception is dropped.
  void runForEnd(ZELClient const* caller, ZELInterface* object) override;

  /// These raise, whatever the value.
  void setStatic(bool isStatic) override;
  void setAbstract(bool abstract) override;
  void setSealed(bool sealed) override;

 private:
  void runBody(ZELClient const* caller, ZELInterface* object);
};

}  // namespace zelo
