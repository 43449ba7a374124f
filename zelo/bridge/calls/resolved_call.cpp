#include <algorithm>

#include <zelo/bridge/calls/method_selection.hpp>
#include <zelo/bridge/calls/resolved_call.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/qualified_name.hpp>

namespace zelo {
namespace {

/// Whether the choice among the methods of `entry` can have depended on nothing but the name and
/// the counts: a sole public instance method.
bool isSoleInstanceMethod(MethodEntry const& entry, MethodMember const& member) {
  return entry.privateAccessCount() == 1 && entry.allPublic() && member.isAlive() &&
         !member.info->isStatic() && member.info->getMemberAccess() == MemberAccess::Public;
}

/// Whether `name` is a global type that findHostType has not been asked for yet. An output type is
/// first asked for after the call: kept before that, it would be looked up at every call.
bool isGlobalTypeNotYetAskedFor(ZELNameID const& name, KeptType const& kept) {
  return !kept.isAny() && !kept.known() && !name.isNULL() &&
         extractPackageName(name.c_str()).isNULL() && ZELTypeRepository::getType(name);
}

}  // namespace

KeptType::KeptType(ZELNameID const& name)
    : changes_(typeRepositoryChanges()), any_(name == knownName<"any">()) {
  if (KnownHostType const* const known = any_ ? nullptr : rememberedHostType(name)) known_ = *known;
}

ResolvedCall* const ResolvedCall::slots_ = new ResolvedCall[kSlots];

bool ResolvedCall::isTrue() const {
  if (classTableChanges_ != globalClassTableChanges() ||
      cls_->memberTableGeneration() != generation_) {
    return false;
  }
  // The method's info may change these at any time; the full road asks them at each call.
  ZELMethodInfo const& info = *method_->info;
  if (!method_->isAlive() || info.isStatic() || info.getMemberAccess() != MemberAccess::Public) {
    return false;
  }
  return info.getMethodSignature() == signature_;
}

void ResolvedCall::keep(OpaqueMethodMetaData const& methods, CallRequest const& request,
                        MethodCallRecord const& call) {
  ZELClassI* const cls = methods.cls();
  MethodEntry const* const entry = methods.classEntry();
  auto const room = static_cast<std::size_t>(std::max(request.nlhs, 1));
  // Only a sole instance method, called by name. The record holds the entry and its members.
  if (!cls || methods.isStatic() || methods.isConstructor() || request.object || !entry ||
      !isSoleInstanceMethod(*entry, call.member()) ||
      static_cast<std::size_t>(request.nrhs) > kMaxInputs || room > kMaxOutputs) {
    return;
  }
  // The conversions of the inputs may have run user code: the class must still be in the global
  // table, and need no more finalisation.
  if (methods.isStale() || cls->getPackage() || !cls->isComplete() ||
      findDefinedClass(methods.getClassName()) != cls) {
    return;
  }
  auto const* const place = cls->memberTables().methodTable().placeOf(methods.getMemberName());
  if (!place || place->get() != entry) return;
  ResolvedCall& slot = slotFor(methods.getClassName(), methods.getMemberName());
  if (slot.uses_ > 0) return;
  ZELMethodSignature const& signature = *call.method().getMethodSignature();
  KeptType outputs[kMaxOutputs];
  for (std::size_t i = 0; !call.isUntyped() && i < room; ++i) {
    ZELNameID const& type = signature.getOutputType(static_cast<int>(i));
    outputs[i] = KeptType(type);
    if (isGlobalTypeNotYetAskedFor(type, outputs[i])) return;
  }

  slot.className_ = methods.getClassName().value();
  slot.methodName_ = methods.getMemberName().value();
  slot.nlhs_ = request.nlhs;
  slot.nrhs_ = request.nrhs;
  slot.classTableChanges_ = globalClassTableChanges();
  slot.generation_ = cls->memberTableGeneration();
  slot.signature_ = &signature;
  slot.cls_ = cls;
  slot.entry_ = entry;
  slot.entryPlace_ = place;
  slot.method_ = &call.member();
  slot.isFromFile_ = methods.isFromFile();
  slot.untyped_ = call.isUntyped();
  slot.ancestryChanges_ = ancestryChanges();
  slot.mayTakeMixed_ = cls->isSubclass(knownName<"HeterogeneousHandle">());
  slot.outputCount_ = slot.untyped_ ? 0 : room;
  for (std::size_t i = 0; !slot.untyped_ && i < static_cast<std::size_t>(request.nrhs); ++i) {
    slot.inputs_[i] = KeptType(signature.getInputType(static_cast<int>(i)));
  }
  std::copy_n(outputs, slot.outputCount_, slot.outputs_);
}

}  // namespace zelo
