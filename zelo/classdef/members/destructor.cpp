#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classdef/errors.hpp>
#include <zelo/classdef/members/destructor.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {

void MDestructorMI::invoke(ZELClient const* caller, int* nlhs, qvArray** /*plhs*/, int nrhs,
                           qvArray const** prhs) {
  MClassLock const lock(classInfo());
  *nlhs = 0;
  qvArray const* const objects = nrhs > 0 ? prhs[0] : nullptr;
  auto const elements = objectElements(objects);
  if (elements.size() == 1 && elements[0] && ZELClassI::takeDeleteStep(*elements[0], *this)) {
    return runBodyDespiteErrors(caller, elements[0].get());
  }
  for (std::size_t i = 0; i < elements.size(); ++i) {
    ZELInterfacePtr const object = omGetArrayElement(objects, i);
    if (ZELClassI const* const cls = object ? classObjectOf(*object) : nullptr) {
      object->destroy(cls->client());
    }
  }
}

void MDestructorMI::runBodyDespiteErrors(ZELClient const* caller, ZELInterface* object) {
  try {
    runBody(caller, object);
  } catch (Quorvane::System::IUserException const& error) {
    DestructorErrorMsgException const warning(scopeName(), error.GetMessageTxt());
    qvWarningMsgIdAndTxt(warning.getID(), "%s", warning.getMessage());
  } catch (std::exception const&) {
    // Not even an InterruptException or a DebugQuitException may leave an object half destroyed.
  }
}

void MDestructorMI::runBody(ZELClient const* caller, ZELInterface* object) {
  ErrorModeGuard const errorMode(kQvErrorModeAll);
  LanguageCallGuard const guard;
  QvArrayHolder const self(omCreateZELOScalarFromInterface(object));
  qvArray const* input = self.get();
  QvArrayHolder output;
  int nlhs = 0;
  MMethodInfo::invoke(caller, &nlhs, output.slot(), 1, &input);
}

void MDestructorMI::setStatic(bool) { raise(DeleteStaticMsgException()); }
void MDestructorMI::setAbstract(bool) { raise(DeleteAbstractMsgException()); }
void MDestructorMI::setSealed(bool) { raise(DeleteSealedMsgException()); }

}  // namespace zelo
