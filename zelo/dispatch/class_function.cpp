// The language's `class` function. With one argument it names a value's class. With more it turns
// a struct into an object of the old-style class whose constructor is running: the struct's fields
// are followed by one for each parent object, named after the parent's class.

#include <algorithm>
#include <span>

#include <zelo/core/array_holder.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/text.hpp>
#include <zelo/dispatch/gateway_support.hpp>
#include <zelo/dispatch/hook.hpp>
#include <zelo/dispatch/records/old_style_type.hpp>

namespace zelo {
namespace {

using Parents = std::span<qvArray const* const>;

/// The class of the file whose code is running; 0 for none.
int callingClass(Mdispatcher const* dispatcher) {
  Mfh_VELKOR_fn const* function =
      dispatcher ? dispatcher->GetCurrentlyExecutingFunctionNotBuiltin() : nullptr;
  while (function && function->get_parent()) function = function->get_parent();
  return function ? function->get_typeidx() : 0;
}

/// The classes of `parents`, or "struct" when there are none. Raises what is wrong with them.
std::vector<int> checkParents(Mobject_system& hook, int classID, FieldNames const& fieldNames,
                              Parents parents) {
  std::vector<int> ids;
  for (qvArray const* const parent : parents) {
    if (parent->get_class_id() != kQvObject) {
      raiseMessageError("VELKOR:dispatcher:InvalidBaseObject",
                        Message::ERR_ZELO_INVALID_BASE_OBJECT, hook.getClassName(classID));
    }
    int const id = qvGetTypeID(parent);
    char const* const name = hook.getClassName(id);
    if (hook.isa(id, classID)) {
      raiseMessageError("VELKOR:dispatcher:BadBaseClass", Message::ERR_ZELO_RECURSIVE_DEF, name);
    }
    if (std::find(fieldNames.begin(), fieldNames.end(), name) != fieldNames.end()) {
      raiseMessageError("VELKOR:dispatcher:FieldNameAsParent",
                        Message::ERR_ZELO_FIELD_NAME_AS_PARENT, hook.getClassName(classID), name);
    }
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
      raiseMessageError("VELKOR:dispatcher:sameClassParent", Message::ERR_ZELO_REPEATED_SUPERCLASS,
                        name);
    }
    ids.push_back(id);
  }
  if (ids.empty()) ids.push_back(kQvStruct);
  return ids;
}

/// The array whose size the object gets. A scalar parent goes with any size.
qvArray const* findShape(qvArray const* fields, Parents parents) {
  auto const fail = [] {
    raiseMessageError("VELKOR:dispatcher:ParentObjectSize", Message::ERR_ZELO_PARENT_OBJECT_SIZE);
  };
  auto const fits = [](qvArray const* array, qvArray const* parent) {
    return qvIsScalar(parent) || qvGetNumberOfElements(parent) == qvGetNumberOfElements(array);
  };

  qvArray const* largest = parents.front();
  for (qvArray const* const parent : parents) {
    if (qvIsScalar(parent)) continue;
    if (!fits(parent, largest)) fail();
    largest = parent;
  }
  if (qvIsEmpty(fields) && qvGetNumberOfFields(fields) == 0) return largest;
  if (!fits(fields, largest)) fail();
  return fields;
}

qvArray* elementOf(qvArray const* array, std::size_t element) {
  QvArrayHolder const index(qvCreateNumericMatrix_730(1, 1, kQvInt32));
  *qvGetData<std::int32_t>(index.get()) = static_cast<std::int32_t>(element + 1);
  return qvSubscriptedReference(array, index.get());
}

/// A struct with the fields `names`: those of `fields`, and then one for each parent.
QvArrayHolder joinWithParents(qvArray const* fields, FieldNames const& names, Parents parents) {
  qvArray const* const shape = findShape(fields, parents);
  QvArrayHolder object(qvCreateStructArray_730(qvGetNumberOfDimensions(shape),
                                               shape->get_dimensions(),
                                               static_cast<int>(names.size()), names.data()));
  std::size_t slot = 0;
  for (std::size_t element = 0; element < qvGetNumberOfElements(shape); ++element) {
    for (int field = 0; field < qvGetNumberOfFields(fields); ++field) {
      qvSetCopyInCell(object.get(), slot++, qvGetFieldByNumber_730(fields, element, field));
    }
    for (qvArray const* const parent : parents) {
      if (qvIsScalar(parent)) {
        qvSetCopyInCell(object.get(), slot++, parent);
      } else {
        qvSetCell_730(object.get(), slot++, elementOf(parent, element));
      }
    }
  }
  return object;
}

QvArrayHolder unsharedCopyOf(qvArray const* array) {
  QvArrayHolder copy(qvCreateSharedDataCopy(array));
  *copy.slot() = qvUnshareShallowEx(copy.get());
  return copy;
}

}  // namespace

void Mobject_system_impl::callClassFunction(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
  if (nlhs > 1) qvErrMsg(kQvTooManyOutputs);
  if (nrhs < 1) qvErrMsg(kQvTooFewInputs);
  if (nrhs == 1) {
    int const id = qvGetTypeID(prhs[0]);
    char const* const own = id == kQvObject || isOpaqueClass(id) ? qvGetClassName(prhs[0]) : "";
    plhs[0] = qvCreateString(*own ? own : getClassName(id));
    return;
  }

  int const caller = callingClass(dispatcher_);
  if (caller < kQvObject) {
    raiseMessageError("VELKOR:dispatcher:invalidClassContext",
                      Message::ERR_ZELO_INVALID_CLASS_CONTEXT);
  }
  if (!qvIsStruct(prhs[0])) {
    raiseMessageError("VELKOR:dispatcher:classMustBeStruct",
                      Message::ERR_ZELO_CLASS_MUST_BE_STRUCT);
  }
  std::string const name = textArgument(prhs[1], kQvTextRequired);
  if (name.empty()) qvErrMsg(kQvTextRequired);

  int const named = findClassID(name.c_str());
  bool const namesCaller = named != 0
                               ? named == caller
                               : !dispatcher_->get_exact_names() &&
                                     compareTextNoCase(getClassName(caller), name.c_str()) == 0;
  if (!namesCaller) {
    raiseMessageError("VELKOR:dispatcher:invalidClassName", Message::ERR_ZELO_INVALID_CLASS_NAME,
                      name);
  }
  plhs[0] = constructOldStyleObject(caller, prhs[0], nrhs - 2, prhs + 2);
}

qvArray* Mobject_system_impl::constructOldStyleObject(int classID, qvArray const* fields,
                                                      int parentCount,
                                                      qvArray const* const* parentArrays) {
  Parents const parents(parentArrays, parentCount);
  MOOPSType& type = getOrCreateOldStyleType(classID);
  FieldNames names = internFieldNames(*dispatcher_, fields, qvGetNumberOfFields(fields));
  std::vector<int> const parentIDs = checkParents(*this, classID, names, parents);

  if (type.layoutChecksum() != 0) {
    type.checkLayout(names, parentIDs);
  } else {
    for (int const parentID : parentIDs) {
      if (!record(parentID)) getOrCreateOldStyleType(parentID);
      addSuperclassRelation(classID, parentID);
    }
    type.recordLayout(names);
  }

  for (qvArray const* const parent : parents) names.push_back(getClassName(qvGetTypeID(parent)));
  QvArrayHolder object =
      parents.empty() ? unsharedCopyOf(fields) : joinWithParents(fields, names, parents);
  object->layout_stamp = type.layoutChecksum();
  tagOldStyleObject(object.get(), classID);
  qvSetArrayType(object.get(), kQvObject);
  return object.release();
}

}  // namespace zelo
