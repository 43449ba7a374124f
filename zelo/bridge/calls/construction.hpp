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

#include <span>

#include <boost/core/noncopyable.hpp>

#include <zelo/core/array_holder.hpp>
#include <zelo/core/fwd.hpp>
#include <zelo/core/interface.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

/// A construction in progress. It is the current one from its own construction to its destruction.
class ConstructionFrame : boost::noncopyable {
 public:
  /// The result starts as an empty array of the class. Most constructions replace that unseen, so
  /// it is made only when it is first asked for.
  explicit ConstructionFrame(ZELNameID className);
  /// The result is `object`, which has its data and initial values already.
  ConstructionFrame(ZELNameID className, ZELInterfacePtr const& object);
  ~ConstructionFrame();

  /// The innermost frame, or null.
  static ConstructionFrame* current();

  ZELNameID const& className() const { return className_; }

  /// The objects being built, or null. The array stays the frame's.
  qvArray* result() const;
  /// Whether result() would not be null. Makes nothing.
  bool hasResult() const { return unmade_ || result_; }
  /// The elements of the result: none while it is empty or null. Makes nothing.
  std::span<ZELInterfacePtr> objects() const;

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
  mutable QvArrayHolder result_;
  ConstructionFrame* previous_;
  bool filled_ = false;
  mutable bool unmade_ = false;  ///< The result is the empty array, not made yet.
};

/// A new shared copy of the current frame's result; null if there is none.
qvArray* copyConstructionResult();

/// What `constructor` is handed in its first output slot: copyConstructionResult(), or null for a
/// constructor from a file while the frame holds no object. Such a constructor finds its object in
/// the frame, and lets go of what the slot holds unseen.
qvArray* presetConstructorOutput(ZELMethodInfo const& constructor);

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
