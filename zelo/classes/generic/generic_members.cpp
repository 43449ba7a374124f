/*
 * Gives the factory functions of the generic infos their plain implementations, and passes a
 * method call on to the implementation that the info holds. Each factory returns a new object as a
 * raw pointer that nothing here keeps.
 */
#include <zelo/classes/generic/generic_members.hpp>

namespace zelo {

void ZELGenericMethodI::invoke(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
                               qvArray const** prhs) {
  if (implementation_) {
    implementation_->invoke(caller, nlhs, plhs, nrhs, prhs);
  } else {
    *nlhs = 0;
  }
}

ZELGenericEnum* ZELGenericEnum::createNewGenericEnum(ZELString const& name) {
  return new ZELGenericEnumI(name);
}

ZELGenericEvent* ZELGenericEvent::createNewGenericEvent(ZELString const& name,
                                                        ZELNameID const& eventDataClass) {
  return new ZELGenericEventI(name, eventDataClass);
}

ZELGenericMethod* ZELGenericMethod::createNewGenericMethod(ZELString const& name,
                                                           ZELMethodSignature* signature,
                                                           ZELMethodImpl* body) {
  // Owned before anything is allocated, so that they are released if that fails.
  std::unique_ptr<ZELMethodSignature> ownedSignature(signature);
  std::unique_ptr<ZELMethodImpl> ownedBody(body);
  // From here on the info owns both, so the caller must neither delete the signature or the body
  // nor give them to a second method.
  return new ZELGenericMethodI(name, std::move(ownedSignature), std::move(ownedBody));
}

}  // namespace zelo
