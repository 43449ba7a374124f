// A call of a method by name that was resolved before, kept so that the next call of the same shape
// need not find the class, the method and the types again.
//
// In general the choice depends on the caller and on the arguments. Where the class is global, the
// name has a sole candidate that is public, and the call is of an instance method, it depends only
// on the class's name, the method's name, the numbers of inputs and outputs, and on tables that
// count their changes (a global class has no package, whose infos could bring a rule of their own):
//   - the global class table: while its count stands, the class is there under its name, and so
//     neither discarded, nor defined anew, nor freed (a class leaves its table first);
//   - the class's member tables: while their generation stands, the entry and its members are the
//     ones that were found, in their places;
//   - the type repository: while its count stands, the types and converters that findHostType keeps
//     are the ones that it would find.
// The few answers of the method that the choice reads and that its info may change at any time
// (whether it is alive, static or public, and which signature it has) are asked again at each call;
// a signature must be complete before its method is added to a class, and stays so. Anything else
// takes the full road. Only a call for which the full road chose is kept, so every error that the
// choice raises still comes from there, and a call that is kept converts its inputs and tests a
// heterogeneous array just as that road does. That test can refuse only for a HeterogeneousHandle,
// and asks the inputs nothing that could raise before it knows that it is one; whether the class is
// one is kept while no class gains an ancestor (the only way the answer can change).
//
// What is kept holds nothing alive: bare pointers, one of them to the place in the class's method
// table that holds the entry. Each call holds the entry for its duration, as the full road does, so
// that a method that clears its own class still has its info. It takes its hold by copying the
// table's: the only other way, from a weak pointer, would be an atomic exchange, which stalls the
// processor until its writes are done, and cost a call a twentieth of its time.

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/core/noncopyable.hpp>

#include <zelo/bridge/calls/method_record.hpp>
#include <zelo/classes/ancestry.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {

class MethodCallRecord;

/// One input or output type of the kept method.
class KeptType {
 public:
  KeptType() = default;
  /// As the repository resolves `name` now.
  explicit KeptType(ZELNameID const& name);

  bool isAny() const { return any_; }
  /// What findHostType(name) answers, while the repository has not changed since; else null, and
  /// the type is to be found by its name.
  KnownHostType const* known() const {
    return known_.typeObject && changes_ == typeRepositoryChanges() ? &known_ : nullptr;
  }

 private:
  KnownHostType known_;
  std::uint64_t changes_ = 0;
  bool any_ = false;
};

// A parameter's type as a call meets it: as `kept` says where a resolution keeps it, else by its
// name, which `name()` gives. The name is asked for only then: asking a signature is a virtual
// call.

template <class Name>
bool isAnyParameter(KeptType const* kept, Name const& name) {
  return kept ? kept->isAny() : name() == knownName<"any">();
}

/// What findHostType answers for the parameter, for the conversion of one value: without a
/// reference to a kept type whose values are numbers (KnownHostType::takeForValue).
template <class Name>
HostType findParameterType(KeptType const* kept, Name const& name) {
  KnownHostType const* const known = kept ? kept->known() : nullptr;
  return known ? known->takeForValue() : findHostType(name());
}

/// What hostConversionOf answers for the parameter.
template <class Name>
ZELTypeConversion const* findParameterConversion(KeptType const* kept, Name const& name) {
  KnownHostType const* const known = kept ? kept->known() : nullptr;
  return known ? known->conversion : hostConversionOf(name());
}

/// What the full road chose for one call shape of an instance method by name, and what that rested
/// on. The slots are the process's; a resolution is good while find answers it.
class ResolvedCall : boost::noncopyable {
 public:
  /// The kept resolution of a call of this instance method with these counts, if it is still true;
  /// else null. The caller holds the entry for the call, and uses the resolution within it.
  static ResolvedCall const* find(ZELNameID const& className, ZELNameID const& methodName,
                                  CallRequest const& request) {
    ResolvedCall const& slot = slotFor(className, methodName);
    bool const matches = slot.method_ && slot.className_ == className.value() &&
                         slot.methodName_ == methodName.value() && slot.nlhs_ == request.nlhs &&
                         slot.nrhs_ == request.nrhs;
    return matches && slot.isTrue() ? &slot : nullptr;
  }
  /// Keeps the choice that `call` has made for `methods`, where nothing but the counted tables
  /// decided it.
  static void keep(OpaqueMethodMetaData const& methods, CallRequest const& request,
                   MethodCallRecord const& call);

  /// A hold on the entry; null if the table's place holds another, which a resolution that is
  /// still true rules out.
  std::shared_ptr<MethodEntry const> entry() const {
    std::shared_ptr<MethodEntry const> held = *entryPlace_;
    return held.get() == entry_ ? held : nullptr;
  }
  ZELClassI& cls() const { return *cls_; }
  bool isFromFile() const { return isFromFile_; }
  MethodMember const& method() const { return *method_; }
  /// The method's signature, which find has found to be the one that its info hands out.
  ZELMethodSignature const& signature() const { return *signature_; }
  bool isUntyped() const { return untyped_; }
  /// False where the class has no heterogeneous-array rule: it is no HeterogeneousHandle, and no
  /// class has gained an ancestor since that was asked.
  bool mayTakeMixedArrays() const { return mayTakeMixed_ || ancestryChanges_ != ancestryChanges(); }

  /// The input types of a typed method, one per input of the call.
  KeptType const& input(std::size_t index) const { return inputs_[index]; }
  /// The output types of a typed method, as many as the call has room for; else null.
  KeptType const* output(std::size_t index) const {
    return index < outputCount_ ? &outputs_[index] : nullptr;
  }

  /// Keeps a resolution in place while a call uses it.
  class Use : boost::noncopyable {
   public:
    explicit Use(ResolvedCall const& resolved) : resolved_(resolved) { ++resolved_.uses_; }
    ~Use() { --resolved_.uses_; }

   private:
    ResolvedCall const& resolved_;
  };

 private:
  static constexpr std::size_t kSlots = 16;
  static ResolvedCall* const slots_;
  static constexpr std::size_t kMaxInputs = 8;
  static constexpr std::size_t kMaxOutputs = 4;

  ResolvedCall() = default;
  /// Names are interned, so their addresses are their keys; the low bits are alignment.
  static ResolvedCall& slotFor(ZELNameID const& className, ZELNameID const& methodName) {
    auto const key = static_cast<std::uint64_t>(className.value() ^ (methodName.value() >> 4));
    return slots_[(key >> 5) % kSlots];
  }
  bool isTrue() const;

  // The call.
  std::int64_t className_ = 0;
  std::int64_t methodName_ = 0;
  int nlhs_ = 0;
  int nrhs_ = 0;

  // What it depends on.
  std::uint64_t classTableChanges_ = 0;
  std::uint32_t generation_ = 0;
  /// A signature stays as it is once its method is in a class, but an info might hand out another.
  ZELMethodSignature const* signature_ = nullptr;

  // The choice.
  ZELClassI* cls_ = nullptr;
  MethodEntry const* entry_ = nullptr;
  /// Good while the class's member-table generation stands.
  std::shared_ptr<MethodEntry> const* entryPlace_ = nullptr;
  MethodMember const* method_ = nullptr;
  bool isFromFile_ = false;
  bool untyped_ = true;
  bool mayTakeMixed_ = true;
  std::uint64_t ancestryChanges_ = 0;
  KeptType inputs_[kMaxInputs];
  std::size_t outputCount_ = 0;
  KeptType outputs_[kMaxOutputs];

  mutable int uses_ = 0;
};

}  // namespace zelo
