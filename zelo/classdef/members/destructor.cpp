#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classdef/errors.hpp>
#include <zelo/classdef/members/destructor.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {

void MDestructorMI::invoke(ZELClient const* /*caller*/, int* nlhs, qvArray** /*plhs*/, int nrhs,
                           qvArray const** prhs) {
  MClassLock const lock(classInfo());
  *nlhs = 0;
  qvArray const* const objects = nrhs > 0 ? prhs[0] : nullptr;
  for (std::size_t i = 0, count = objectElements(objects).size(); i < count; ++i) {
    ZELInterfacePtr const object = omGetArrayElement(objects, i);
    if (ZELClassI const* const cls = object ? classObjectOf(*object) : nullptr) {
      object->destroy(cls->client());
    }
  }
}

void MDestructorMI::runForEnd(ZELClient const* caller, ZELInterface* object) {
  MClassLock const lock(classInfo());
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
