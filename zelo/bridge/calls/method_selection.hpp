// Choosing one of the methods of a name, by the caller's access and by the arguments.
//
// Methods from files take the host's arrays as they come. A native method has a typed signature,
// and fits a call only if each input can be converted to its type; the converted values are what it
// is then given. A sole candidate says why it does not fit, by an error. One of several is just
// passed over.

#pragma once

#include <memory>
#include <span>
#include <utility>

#include <boost/core/noncopyable.hpp>

#include <zelo/bridge/calls/call_buffer.hpp>
#include <zelo/bridge/calls/method_record.hpp>
#include <zelo/bridge/calls/resolved_call.hpp>
#include <zelo/core/data_type.hpp>
#include <zelo/core/method_info.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {

/// A converted value that a call owns, with a reference to its type: user code in the method may
/// remove the type. Unlike ZELTypedValue it keeps what the reference points to, which the type's
/// meta-object would otherwise be asked again to release the value. A value found without a
/// reference is a number, and is not released.
class CallValue {
 public:
  CallValue(ZELValue value, HostType found)
      : value_(value),
        type_(std::move(found.type)),
        data_(type_.getInterface().isNULL() ? nullptr : found.data) {}
  CallValue(CallValue&& other) noexcept
      : value_(other.value_),
        type_(std::move(other.type_)),
        data_(std::exchange(other.data_, nullptr)) {}
  CallValue& operator=(CallValue&&) = delete;
  ~CallValue() {
    if (data_) data_->destroy(value_);
  }

  operator ZELValue() const { return value_; }

 private:
  ZELValue value_;
  ZELDataTypePtr type_;
  ZELDataType const* data_;
};

/// The arguments of one call, and the method that has been chosen for them.
class MethodCallRecord : boost::noncopyable {
 public:
  /// All three, and what `target` refers to, must outlive the record.
  MethodCallRecord(CallTarget const& target, MethodEntry const& entry, CallRequest const& request);

  /// False if no candidate fits. Raises VELKOR:class:MethodRestricted,
  /// VELKOR:class:InvalidStaticMethod and VELKOR:class:UnsealedMethod.
  bool select();
  /// Takes the choice that `resolved` has kept for this call, and goes through the steps that
  /// select goes through for it: the conversion of the inputs and the test of a heterogeneous
  /// array. False if an input no longer converts.
  bool selectKept(ResolvedCall const& resolved);

  /// After select: what was chosen, and for whom.
  MethodMember const& member() const { return *member_; }
  ZELMethodInfo& method() const { return *method_; }
  ZELClassI* definingClass() const { return definingClass_; }
  ZELClient const* client() const { return client_; }
  bool isUntyped() const { return untyped_; }

  /// The inputs as the method takes them, the object first. They last as long as the record.
  int nargin() const { return static_cast<int>(inputs_.size()); }
  qvArray const** arguments();

 private:
  bool isSoleCandidate() const { return entry_.privateAccessCount() <= 1; }

  bool selectMethod();
  bool selectAccessibleMethod();
  bool selectOwnPrivateMethod(bool& declaresProtected);
  bool selectFromMethodList();
  bool selectWith(ZELMethodSelector const& selector);

  /// `entry` is the one that lists `candidate`.
  bool take(MethodMember const& candidate, MethodEntry const& entry);
  /// These two answer whether the candidate passes, or raise the reason why a sole one does not.
  bool checkStaticMethod(ZELMethodInfo const& candidate, bool isSole) const;
  bool fitsCounts(ZELMethodSignature const& signature, bool isSole) const;
  /// `mayBeUntyped` is false where the candidate's entry met no definition from a file.
  bool fitsArguments(ZELMethodInfo const& candidate, bool mayBeUntyped);
  /// Each input to its type, in order; the types as `resolved` keeps them, if given.
  bool convertArguments(ZELMethodSignature const& signature, ResolvedCall const* resolved);
  bool convertArgument(std::size_t index, HostType found, ZELMsgException& refusal);
  void checkSealedMethod() const;

  CallTarget const target_;
  MethodEntry const& entry_;
  CallRequest const& request_;
  ZELClient const* client_;
  /// The caller's inputs, or withObject_ where an object goes before them.
  std::span<qvArray const* const> inputs_;
  CallBuffer<qvArray const*> withObject_;

  MethodMember const* member_ = nullptr;
  ZELMethodInfo* method_ = nullptr;
  ZELClassI* definingClass_ = nullptr;
  bool untyped_ = true;
  /// The inputs again, with the converted values in their places; and the owners of those.
  CallBuffer<qvArray const*> arguments_;
  CallBuffer<CallValue> converted_;
};

}  // namespace zelo
