// How objects come into being.
//
// A constructor is not handed its object: it finds it in the innermost construction frame, and
// what it returns replaces the frame's result. That is how the constructors of a class and of all
// its superclasses come to work on one object.
//
// The first access to a property takes the object out of the frame (releaseConstructionFor), so
// that the constructor's variable is its only holder and can be changed in place. A frame's result
// can therefore turn null during any call: read it anew afterwards.

#pragma once

#include <boost/core/noncopyable.hpp>

#include <zelo/core/array_holder.hpp>
#include <zelo/core/fwd.hpp>
#include <zelo/core/interface.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

/// A construction in progress. It is the current one from its own construction to its destruction.
class ConstructionFrame : boost::noncopyable {
 public:
  /// The result starts as an empty array of the class.
  explicit ConstructionFrame(ZELNameID className);
  /// The result is `object`, which has its data and initial values already.
  ConstructionFrame(ZELNameID className, ZELInterfacePtr const& object);
  ~ConstructionFrame();

  /// The innermost frame, or null.
  static ConstructionFrame* current();

  ZELNameID const& className() const { return className_; }

  /// The objects being built, or null. The array stays the frame's.
  qvArray* result() const { return result_.get(); }

  /// Makes the result one new object with its initial values, unless the frame has been filled or
  /// has no result.
  void fill();

  /// Keeps a shared copy of `value`, which may be null. Raises VELKOR:class:mustReturnObject unless
  /// it is of exactly the frame's class.
  void setResult(qvArray const* value);

  /// From now on the objects are valid, and their delete methods will run.
  void markResultConstructed();

 private:
  ZELNameID className_;
  QvArrayHolder result_;
  ConstructionFrame* previous_;
  bool filled_ = false;
};

/// A new shared copy of the current frame's result; null if there is none.
qvArray* copyConstructionResult();

/// ConstructionFrame::setResult on the current frame, if there is one.
void setConstructionResult(qvArray const* value);

/// If `object` is being built by the current frame, marks the whole result constructed and lets go
/// of it. For null, only marks it.
void releaseConstructionFor(ZELInterface* object);

/// Runs the constructor of `cls` on the current frame. True if it ran or the class has none; false
/// if none takes these arguments.
bool callClassConstructor(ZELClass* cls, ZELClient const* client, int nrhs, qvArray const** prhs);

/// The same, and after success fires InstanceCreated for each object of the frame's result.
bool callConstructorAndNotify(ZELClass* cls, ZELClient const* client, int nrhs,
                              qvArray const** prhs);

}  // namespace zelo
