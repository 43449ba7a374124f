/*
 * Picks the method that a call by name runs and prepares the arguments it is given. The record
 * puts the object, if there is one, before the caller's inputs and works out who is calling. After
 * that, select searches the candidates, or selectKept takes over an earlier result. Most searches
 * go through take, which notes a candidate and converts the inputs to its types, so the chosen
 * method and the converted values belong together. The accessors and arguments are meant for use
 * after a selection that returned true.
 */
#include <algorithm>
#include <optional>
#include <utility>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/calls/method_selection.hpp>
#include <zelo/bridge/errors.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/bridge/user_errors.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/default_methods.hpp>
#include <zelo/classes/package/package_object.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/markers.hpp>
#include <zelo/core/type_capabilities.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

ZELMethodSelector const* findSelector(ZELPackageI const* package) {
  if (!package) return nullptr;
  for (std::size_t i = 0; i < package->getNumPackageInfos(); ++i) {
    if (auto const* const selector = package->getPackageInfo(i)->getMethodSelector())
      return selector;
  }
  return nullptr;
}

/// The converted value; none if the conversion raises a user error.
std::optional<ZELValue> tryConversion(ZELTypeConversion const& conversion, ZELDataType const& type,
                                      qvArray const* input) {
  // A user error ends here as an empty optional, so that the search can go on to the next
  // candidate. The value is used after the guard's scope has ended, so an array is given to the
  // guard to keep.
  return unlessUserError(std::optional<ZELValue>(), [&] {
    LanguageCallGuard guard;
    ZELValue const value = conversion.convertToInternal(input);
    if (type.isVELKORArrayType()) guard.keep(value.as<qvArray*>());
    return value;
  });
}

/// The number of the caller's own inputs.
std::size_t inputCount(CallRequest const& request) {
  // Tested before the cast, which would turn -1 into a huge unsigned count for the span over the
  // inputs.
  if (request.nrhs < 0) qvErrMsg(kQvTooFewInputs);
  return static_cast<std::size_t>(request.nrhs);
}

}  // namespace

// The buffers take their room from inputs_, which is declared, and so initialised, before them. An
// object with 2 inputs gives each buffer room for 3.
MethodCallRecord::MethodCallRecord(CallTarget const& target, MethodEntry const& entry,
                                   CallRequest const& request)
    : target_(target),
      entry_(entry),
      request_(request),
      client_(request.client),
      inputs_(request.prhs, inputCount(request)),
      withObject_(request.object ? 1 + inputs_.size() : 0),
      arguments_((request.object ? 1 : 0) + inputs_.size()),
      converted_((request.object ? 1 : 0) + inputs_.size()) {
  if (request.object) {
    withObject_.emplace_back(request.object);
    // The loop still reads the caller's span, so inputs_ moves to the joined list only once that
    // is filled. From then on nargin counts the object too.
    for (qvArray const* const input : inputs_) withObject_.emplace_back(input);
    inputs_ = {withObject_.data(), withObject_.size()};
  }
  // Where anybody may call, it is not worth finding out who does.
  if (!client_) client_ = entry.allPublic() ? ZELGetPublicClient() : getCallingClient();
}

// If converted_ is not empty, convertArguments has already filled arguments_, and copying the
// inputs again would overwrite the converted values. A call without inputs gets null.
qvArray const** MethodCallRecord::arguments() {
  if (inputs_.empty()) return nullptr;
  // The method has a copy of its own, which it may write to.
  if (converted_.empty()) arguments_.assign(inputs_.begin(), inputs_.end());
  return arguments_.data();
}

bool MethodCallRecord::select() {
  if (!selectMethod()) return false;
  if (!target_.isPackageFunction()) {
    // With true, a static call of an instance method is an error however many candidates there
    // are. The shortcut in selectMethod arrives here without having tested this.
    checkStaticMethod(*method_, true);
    if (request_.checkSealed) checkSealedMethod();
  }
  // A native method has been held to its counts already, to be chosen at all.
  return !untyped_ || fitsCounts(*method_->getMethodSignature(),
                                 isSoleCandidate() || entry_.allFromDefinitionFiles());
}

bool MethodCallRecord::selectMethod() {
  if (entry_.allFromDefinitionFiles()) {
    // Public methods from files need no access test and no conversion, so this way skips take, and
    // untyped_ keeps its initial true. The counts are tested later, in select.
    MethodMember const* const method = entry_.allPublic() ? entry_.publicMethod() : nullptr;
    if (!method) return selectAccessibleMethod();
    member_ = method;
    method_ = method->info;
    definingClass_ = method->definingClass;
    return method->isAlive();
  }
  if (ZELMethodSelector const* const selector = findSelector(target_.package())) {
    return selectWith(*selector);
  }
  return target_.isPackageFunction() ? selectFromMethodList() : selectAccessibleMethod();
}

bool MethodCallRecord::selectAccessibleMethod() {
  if (target_.isPackageFunction()) return false;
  bool declaresProtected = false;
  // This has to run before the loop even where it finds nothing, because it also sets
  // declaresProtected.
  if (!entry_.allPublic() && selectOwnPrivateMethod(declaresProtected)) return true;

  for (MethodMember const& candidate : entry_.privateAccessMethods()) {
    if (!candidate.isAlive()) continue;
    ZELNameID const& owner = candidate.definingClass->getName();
    // A class may call a protected method that it declares, also where a subclass overrides it.
    if (!declaresProtected &&
        !doesClientHaveAccess(client_, owner, candidate.info->getMemberAccess())) {
      if (isSoleCandidate()) raise(MethodAccessMsgException(target_.methodName, owner));
      continue;
    }
    if (checkStaticMethod(*candidate.info, isSoleCandidate()) && take(candidate, entry_)) {
      return true;
    }
  }
  return false;
}

/// A private method of the caller's own class comes before whatever a subclass has of that name.
bool MethodCallRecord::selectOwnPrivateMethod(bool& declaresProtected) {
  Ancestor const* const caller = target_.cls->ancestry().find(client_->getClassName());
  if (!caller) return false;
  auto const own = caller->cls->memberTables().methodTable().share(target_.methodName);
  if (!own) return false;

  for (MethodMember const& candidate : own->privateAccessMethods()) {
    if (!candidate.isAlive()) continue;
    MemberAccess const access = candidate.info->getMemberAccess();
    // Noted although a protected method is not taken here: the loop in selectAccessibleMethod then
    // leaves out its access test and can settle on a subclass's override.
    declaresProtected |= access == MemberAccess::Protected;
    if (access == MemberAccess::Private && take(candidate, *own) &&
        checkStaticMethod(*candidate.info, own->privateAccessCount() == 1)) {
      return true;
    }
  }
  return false;
}

bool MethodCallRecord::selectFromMethodList() {
  ZELMethodListI const& functions = entry_.privateAccessMethods();
  return std::any_of(functions.begin(), functions.end(), [&](MethodMember const& function) {
    return function.isAlive() && take(function, entry_);
  });
}

bool MethodCallRecord::selectWith(ZELMethodSelector const& selector) {
  ZELMethodListI const& candidates = entry_.privateAccessMethods();
  if (candidates.empty()) return false;
  ZELMethodInfo const* const choice = selector.selectMethod(
      candidates.getMethods(), request_.nlhs, nargin(), inputs_.data(), target_.isStatic);
  // The selector answers with an info, and the list supplies the member that belongs to it. An
  // answer that is not in the list chooses nothing, and a listed one must still pass take.
  return std::any_of(candidates.begin(), candidates.end(), [&](MethodMember const& candidate) {
    return candidate.info == choice && take(candidate, entry_);
  });
}

// The candidate is recorded before it is known to fit, so after false the fields describe a
// rejected method. Values converted for an earlier candidate are dropped before this one's are
// added.
bool MethodCallRecord::take(MethodMember const& candidate, MethodEntry const& entry) {
  member_ = &candidate;
  method_ = candidate.info;
  definingClass_ = candidate.definingClass;
  converted_.clear();
  return fitsArguments(*method_, entry.anyFromDefinitionFiles());
}

bool MethodCallRecord::checkStaticMethod(ZELMethodInfo const& candidate, bool isSole) const {
  if (!target_.isStatic || candidate.isStatic()) return true;
  if (!isSole) return false;
  raise(InvalidStaticMethodMsgException(target_.methodName, target_.className));
}

// Tests for too many only; fitsArguments looks for too few. The object counts as an input: a
// method with 2 inputs, called on an object with 2 more, has 3 > 2 and fails. If both counts are
// exceeded, the error is about the outputs.
bool MethodCallRecord::fitsCounts(ZELMethodSignature const& signature, bool isSole) const {
  bool const tooManyOutputs = !signature.isVarargout() && request_.nlhs > signature.getNumOutputs();
  bool const tooManyInputs = !signature.isVarargin() && nargin() > signature.getNumInputs();
  if (!tooManyOutputs && !tooManyInputs) return true;
  if (isSole) qvErrMsg(tooManyOutputs ? kQvTooManyOutputs : kQvTooManyInputs);
  return false;
}

bool MethodCallRecord::fitsArguments(ZELMethodInfo const& candidate, bool mayBeUntyped) {
  ZELMethodSignature const& signature = *candidate.getMethodSignature();
  bool const isFunction = target_.isPackageFunction();
  // Asking the method what it is takes longer than many a native method runs.
  untyped_ =
      mayBeUntyped && (isFunction ? isMPackageFunctionInfo(&candidate) : isMMethodInfo(&candidate));
  // A package function passes here without a count, which select tests once the search is over.
  if (untyped_) return isFunction || fitsCounts(signature, isSoleCandidate());

  // With false, a wrong count raises nothing even for a sole typed candidate; the selection just
  // returns false.
  if (!fitsCounts(signature, false)) return false;
  if (!signature.isVarargin() && nargin() < signature.getMinNumInputs()) return false;
  return convertArguments(signature, nullptr);
}

bool MethodCallRecord::selectKept(ResolvedCall const& resolved) {
  member_ = &resolved.method();
  method_ = member_->info;
  definingClass_ = member_->definingClass;
  untyped_ = resolved.isUntyped();
  // Conversion comes before the sealed test, as in select, so that a call that fails both ends the
  // same way on either road.
  if (!untyped_ && !convertArguments(resolved.signature(), &resolved)) return false;
  if (request_.checkSealed && resolved.mayTakeMixedArrays()) checkSealedMethod();
  return true;
}

// Inlined into its one caller: as a call of its own, which takes the type by value, it cost some
// 35 instructions a call.
[[gnu::always_inline]] inline bool MethodCallRecord::convertArgument(std::size_t index,
                                                                     HostType found,
                                                                     ZELMsgException& refusal) {
  // Read out first, because found is moved into converted_ while its type is still needed to
  // validate the value.
  ZELDataType const* const resolved = found.data;
  ZELTypeConversion const* const conversion = found.conversion;
  if (!resolved || !conversion) return false;

  // A sole candidate lets the conversion's own error through; with several, the error only rules
  // this one out.
  std::optional<ZELValue> const value = isSoleCandidate()
                                            ? conversion->convertToInternal(inputs_[index])
                                            : tryConversion(*conversion, *resolved, inputs_[index]);
  if (!value) return false;
  // The value gets its owner before it is validated, so a refused one is released too.
  converted_.emplace_back(*value, std::move(found));
  arguments_[index] = value->as<qvArray const*>();

  if (resolved->isValueValid(*value, refusal)) return true;
  if (isSoleCandidate()) raise(refusal);
  return false;
}

bool MethodCallRecord::convertArguments(ZELMethodSignature const& signature,
                                        ResolvedCall const* resolved) {
  // Starting from the raw inputs leaves `any` parameters with nothing to do. For the types (any,
  // double), slot 0 keeps the caller's array and slot 1 gets the converted value.
  arguments_.assign(inputs_.begin(), inputs_.end());
  // A type fills it only where it refuses a value, and then the conversions end.
  std::optional<ZELMsgException> refusal;
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    KeptType const* const kept = resolved ? &resolved->input(i) : nullptr;
    auto const typeName = [&]() -> ZELNameID const& {
      return signature.getInputType(static_cast<int>(i));
    };
    if (isAnyParameter(kept, typeName)) continue;
    if (!refusal) refusal.emplace();
    if (!convertArgument(i, findParameterType(kept, typeName), *refusal)) return false;
  }
  return true;
}

/// The elements of a heterogeneous array might each override a method that is not sealed.
void MethodCallRecord::checkSealedMethod() const {
  auto const isMixed = [](qvArray const* input) { return input && qvIsHeterogeneousArray(input); };
  if (std::none_of(inputs_.begin(), inputs_.end(), isMixed)) return;
  if (!target_.cls->isSubclass(knownName<"HeterogeneousHandle">())) return;
  if (method_->isSealed() || isMarked<InheritedMethodInfo>(method_) || isDeleteMethod(method_))
    return;

  // A mixed array matters only if its class derives from the one that defines the method; any
  // other is let through as an ordinary argument.
  for (qvArray const* const input : inputs_) {
    ZELClassI* const cls =
        isMixed(input) ? lookupClassByName(qvGetClassName(input), false) : nullptr;
    if (cls && cls->isSubclass(definingClass_->getName())) {
      raiseMessageError("VELKOR:class:UnsealedMethod", Message::ERR_ZELO_HETARRAY_UNSEALED,
                        target_.methodName, cls->getName());
    }
  }
}

}  // namespace zelo
