// The class of an array of ours. The header's dispatcher id says it at once; without a dispatcher,
// or before the id is set, the elements have to be looked at.

#pragma once

#include <zelo/classes/class_object.hpp>
#include <zelo/core/fwd.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// The class of an object array, or the one that a metadata array names. Null if it cannot be told,
/// as for empty or unlike elements in an array without an id.
ZELClassI* omGetArrayClass(qvArray const* array, bool load);

/// The name of that class, else the dispatcher's name for the array's. Not the caller's to free.
char const* omGetArrayClassName(qvArray const* array);

/// The dispatcher's id for the array's class, which is kept in the header; kQvOpaque for none.
qvClassID getArrayClassID(qvArray const* array);

/// The class that the dispatcher knows by that id, or null.
ZELClassI* lookupClassByID(qvClassID classID, bool load);

/// ZELClass::checkClass; null for null.
inline ZELClassI* checkClassIfNotNull(ZELClass* cls, bool rethrow) {
  return cls ? toClassObject(cls)->checkClass(rethrow) : nullptr;
}

}  // namespace zelo
