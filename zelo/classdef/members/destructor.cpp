#include <algorithm>

#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classdef/errors.hpp>
#include <zelo/classdef/members/destructor.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {

void MDestructorMI::invoke(ZELClient const* caller, int* nlhs, qvArray** /*plhs*/, int nrhs,
                           qvArray const** prhs) {
  MClassLock const lock(classInfo());
  qvArray const* const objects = nrhs > 0 ? prhs[0] : nullptr;
  for (std::size_t i = 0; i < objectElements(objects).size(); ++i) {
    ZELInterfacePtr const object = omGetArrayElement(objects, i);
    if (!object || object->isDestroyed()) continue;
    if (object->isBeingDestroyed()) {
      runBodyOnce(caller, object);
    } else if (ZELClassI const* const cls = classObjectOf(*object)) {
      object->destroy(cls->client());
    }
  }
  *nlhs = 0;
}

void MDestructorMI::runBodyOnce(ZELClient const* caller, ZELInterface* object) {
  // Objects that delete each other come back here.
  if (std::find(running_.begin(), running_.end(), object) != running_.end()) return;
  running_.push_back(object);
  ScopeExit const finished([this] { running_.pop_back(); });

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
