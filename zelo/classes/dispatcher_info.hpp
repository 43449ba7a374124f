#pragma once

#include <vector>

#include <boost/core/noncopyable.hpp>

#include <zelo/classes/upcalls.hpp>
#include <zelo/host/drosk/object_system.hpp>

namespace zelo {

class ZELClassI;

/// Announces one class to each object system that it meets, and withdraws it from those that are
/// still there when it goes, or while its end is under way.
class DispatcherClassInfo final : public Quorvane::DeletionListener, boost::noncopyable {
 public:
  /// `owner` must have its name and its class info.
  explicit DispatcherClassInfo(ZELClassI& owner);
  ~DispatcherClassInfo() override { leaveObjectSystems(); }

  /// Declares the class, its superclasses and its precedence, once for each object system.
  /// `objectSystem` may be null.
  void registerWith(Mobject_system* objectSystem);
  /// See ZELClassI::getDispatcherID.
  qvClassID getDispatcherID();
  /// What withdraw took, for announceAgain to give back.
  struct Withdrawal {
    bool announced = false;  ///< The class was announced to the object systems that it met.
    /// The precedence that the class had declared in `objectSystem`, the current one, from its
    /// attributes and from its code. Only the code's declarations could not be made again.
    Mobject_system const* objectSystem = nullptr;
    std::vector<DeclaredPrecedence> precedence;
  };

  /// Takes the class out of every object system, and announces it to none from now on;
  /// announceAgain undoes it.
  Withdrawal withdraw() noexcept;
  /// Announces the class again, as it was before `withdrawal`: at once to the current object
  /// system if the class is finalised, with the precedence that it had declared there, and to
  /// others as they ask.
  void announceAgain(Withdrawal const& withdrawal);

  void notifierDeleted(Quorvane::DeletionNotifier* notifier) override;

 private:
  struct Registration {
    Mobject_system* objectSystem;
    Quorvane::DeletionNotifier* notifier;  ///< The same object, as it reports its end.
    qvClassID classID;
  };

  Registration const* findRegistration(Mobject_system const* objectSystem) const;
  /// Takes the class out of every object system that it was announced to.
  void leaveObjectSystems() noexcept;
  void declareSuperclasses(Mobject_system& objectSystem);

  ZELClassI& owner_;
  std::vector<Registration> objectSystems_;
  bool registerWithDispatcher_;
};

}  // namespace zelo
