#include <algorithm>
#include <utility>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/arrays/opaque_type.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/context.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/upcalls.hpp>

namespace zelo {

qvOpaqueType const* detail::zeloTypeDescriptor = nullptr;

namespace {

ZELInterfacePtr* elementsOf(qvArray const* array) {
  return static_cast<ZELInterfacePtr*>(array->data);
}

/// `cls` may be null.
qvArray* createArrayOf(ZELClassI* cls, std::size_t m, std::size_t n) {
  qvClassID const id = cls ? cls->getDispatcherID() : kQvOpaque;
  qvArray* const array = omCreateZELOOpaqueMatrix(m, n);
  // kQvOpaque is no answer. Left open, the id is worked out when there is a dispatcher to ask.
  if (id != kQvOpaque) array->dispatcher_id = id;
  return array;
}

/// The object with which an array of `cls` is padded.
ZELInterfacePtr makeFiller(ZELClassI& cls, qvArray const* prototype) {
  ZELNameID const className = cls.getName();
  ZELString const shortName = cls.getUnqualifiedName();
  QvArrayHolder constructed;
  if (!prototype) {
    constructed.reset(omConstructObjectWithClient(className, 0, nullptr, getCallingClient()));
  }
  auto const source = objectElements(prototype ? prototype : constructed.get());
  if (source.size() != 1) {
    raiseMessageError("VELKOR:class:NonscalarConstructorResult", Message::ERR_ZELO_NONSCALAR_CTOR,
                      shortName);
  }
  return source.front().get();
}

}  // namespace

qvOpaqueType const* getZELOTypeDescriptor() {
  if (!detail::zeloTypeDescriptor) [[unlikely]] {
    getSystemContext();
    // Start-up itself may want an array before its turn to register the type has come.
    registerZELOOpaqueType();
  }
  return detail::zeloTypeDescriptor;
}

void setZELOTypeDescriptor(qvOpaqueType const* descriptor) {
  detail::zeloTypeDescriptor = descriptor;
}

bool omIsZELO(qvArray const* array) { return detail::isOurs(array); }

qvArray* omCreateZELOOpaqueMatrix(std::size_t m, std::size_t n) {
  return qvCreateOpaqueMatrix(m, n, getZELOTypeDescriptor());
}

qvArray* omCreateZELOMatrix(std::size_t m, std::size_t n, ZELNameID const& className) {
  return createArrayOf(lookupClassByName(className, true), m, n);
}

qvArray* omCreateZELOEmpty(ZELNameID const& className) {
  return omCreateZELOMatrix(0, 0, className);
}

namespace {

/// The class of a new array of `object`. A handle that has been deleted has left its class, and is
/// held as a handle, whose methods take it as deleted; it can be so from code that its end runs.
ZELClassI* classOfScalar(ZELInterface const* object) {
  if (!object) return nullptr;
  if (ZELClassI* const cls = classObjectOf(*object)) return cls;
  return object->isHandle() ? findDefinedClass(knownName<"handle">()) : nullptr;
}

}  // namespace

qvArray* omCreateZELOScalar(ZELInterfacePtr const& object) {
  qvArray* const array = createArrayOf(classOfScalar(object.get()), 1, 1);
  *elementsOf(array) = object;
  return array;
}

qvArray* omCreateZELOScalarFromInterface(ZELInterface* object) {
  return omCreateZELOScalar(object);
}

ZELInterfacePtr omGetArrayElement(qvArray const* array, std::size_t index) {
  return elementsOf(array)[index].get();
}

ZELInterfacePtr zeliGetArrayElement(qvArray const* array, std::size_t index) {
  return elementsOf(array)[index];
}

void omSetArrayElement(qvArray* array, std::size_t index, ZELInterfacePtr object) {
  elementsOf(array)[index] = std::move(object);
}

void omResizeZELOArray(qvArray* array, std::size_t dimensionCount, std::size_t const* dimensions) {
  qvResizeArray(array, dimensionCount, dimensions);
}

void omPopulateZELOqvArray(qvArray* array, qvArray const* prototype) {
  auto const isEmpty = [](ZELInterfacePtr const& element) { return element.isNULL(); };
  auto const elements = objectElements(array);
  auto const first = std::find_if(elements.begin(), elements.end(), isEmpty);
  if (first == elements.end()) return;
  ZELClassI* const cls = omGetArrayClass(array, false);
  if (!cls) return;

  ZELInterfacePtr const filler = makeFiller(*cls, prototype);
  if (!filler) return;
  *first = filler;
  for (ZELInterfacePtr& element : std::span(first, elements.end())) {
    if (isEmpty(element)) element = filler->createCopy();
  }
}

}  // namespace zelo
