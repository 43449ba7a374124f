// An old-style object is a struct array with a class tag and a layout stamp. Its class counts the
// arrays that bear the tag, and may change its layout only when there are none.

#include <zelo/dispatch/hook.hpp>
#include <zelo/dispatch/records/old_style_type.hpp>
#include <zelo/host/sendra.hpp>

namespace zelo {

void Mobject_system_impl::tagOldStyleObject(qvArray* array, int classID) {
  MOOPSType& type = getOrCreateOldStyleType(classID);
  array->dispatcher_id = classID;
  array->class_name = type.className();
  type.instanceCreated();
}

// An object that has outlived a detach may find no record, here and below.
void Mobject_system_impl::arrayCreated(qvArray* array) {
  if (auto* const type = recordAs<MOOPSType>(qvGetTypeID(array))) type->instanceCreated();
}

void Mobject_system_impl::arrayDestroyed(qvArray* array) {
  if (auto* const type = recordAs<MOOPSType>(qvGetTypeID(array))) type->instanceDestroyed();
}

unsigned Mobject_system_impl::getInstanceCount(int classID) {
  return record(classID) ? record(classID)->instanceCount() : 0;
}

bool Mobject_system_impl::isObjectLayoutCurrent(qvArray* object) {
  MOOPSType const* const type = recordAs<MOOPSType>(object->dispatcher_id);
  if (!type || !dispatcher_) return false;
  if (object->layout_stamp == 0) type->stampObjectLayout(object);
  return object->layout_stamp != 0 && object->layout_stamp == type->layoutChecksum();
}

bool Mobject_system_impl::listInstances(bool print, qvArray** counts) {
  if (counts) *counts = qvCreateStructMatrix_730(1, 1, 0, nullptr);
  bool any = false;
  for (int id = kQvObject + 1; id < typeCount(); ++id) {
    unsigned const count = getInstanceCount(id);
    if (count == 0 || !recordAs<MOOPSType>(id)) continue;
    any = true;
    if (print) {
      varnPrintf(svXlate("\t%s (%u instance%s)\n"), getClassName(id), count, count > 1 ? "s" : "");
    } else if (counts) {
      qvAddField(*counts, getClassName(id));
      qvSetField_730(*counts, 0, getClassName(id), qvCreateDoubleScalar(count));
    } else {
      break;
    }
  }
  if (print) varnPrintf("%s", any ? "\n" : svXlate("No instances\n\n"));
  return any;
}

}  // namespace zelo
