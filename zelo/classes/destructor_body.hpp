#pragma once

// A delete method is called in two roles: by anyone, which only asks for objects to be ended, and
// by the end of an object, at its own step, which runs the body. A method whose body must not run
// in the first role keeps it apart by deriving from DestructorBody: the end then runs the body
// through it, and leaves the method's invoke to everybody else.

#include <zelo/core/fwd.hpp>

namespace zelo {

class DestructorBody {
 public:
  /// The body for `object`, whose end calls it once, with the class's own code as `caller`.
  virtual void runForEnd(ZELClient const* caller, ZELInterface* object) = 0;

 protected:
  ~DestructorBody() = default;
};

}  // namespace zelo
