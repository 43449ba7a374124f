#include <algorithm>
#include <utility>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/calls/construction.hpp>
#include <zelo/bridge/calls/interface_data.hpp>
#include <zelo/bridge/calls/method_record.hpp>
#include <zelo/bridge/errors.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/objects/object.hpp>

namespace zelo {
namespace {

/// The class, loaded and finalised. Raises unless objects of it can be made now.
ZELClassI& requireConstructibleClass(ZELNameID const& className) {
  ZELClassI* const cls = useClassByName(className, true);
  if (!cls) raise(InvalidClassMsgException(className));
  cls->checkClass(true);
  if (cls->isAbstract()) raise(AbstractClassMsgException(className));
  if (isClassBeingDefined(cls)) raise(RecursiveDefinitionMsgException(className));
  return *cls;
}

/// Whether `value` is the array `held` as another header would show it: the same elements, in the
/// same shape, of the same kind. A constructor's output and the host's variable are such copies of
/// the frame's result, and keeping either in its place would change nothing.
bool showsSameArray(qvArray const* value, qvArray const* held) {
  return held && value->data && value->data == held->data && value->class_id == held->class_id &&
         value->opaque_type == held->opaque_type && value->opaque_kind == held->opaque_kind &&
         std::equal(value->dimensions, value->dimensions + value->dimension_count, held->dimensions,
                    held->dimensions + held->dimension_count);
}

}  // namespace

ConstructionFrame::ConstructionFrame(ZELNameID className)
    : className_(std::move(className)),
      previous_(std::exchange(interfaceData().construction, this)),
      unmade_(true) {}

ConstructionFrame::ConstructionFrame(ZELNameID className, ZELInterfacePtr const& object)
    : className_(std::move(className)),
      result_(QvArrayHolder::persistent(omCreateZELOScalarFromInterface(object))),
      previous_(std::exchange(interfaceData().construction, this)),
      filled_(true) {}

// The result goes after this body, so that the delete methods that it runs do not find the frame.
ConstructionFrame::~ConstructionFrame() { interfaceData().construction = previous_; }

ConstructionFrame* ConstructionFrame::current() { return interfaceData().construction; }

qvArray* ConstructionFrame::result() const {
  if (std::exchange(unmade_, false))
    result_ = QvArrayHolder::persistent(omCreateZELOEmpty(className_));
  return result_.get();
}

std::span<ZELInterfacePtr> ConstructionFrame::objects() const {
  return objectElements(result_.get());
}

void ConstructionFrame::fill() {
  if (filled_ || !hasResult()) return;
  ZELClassI* const cls = lookupClassByName(className_, false);
  if (!cls) raise(InvalidClassMsgException(className_));
  ZELInterfacePtr const object = cls->createInstance();
  result_ = QvArrayHolder::persistent(omCreateZELOScalar(object));
  unmade_ = false;
  filled_ = true;
  if (!object) return;
  cls->addInstance(object);
  object->initProperties();
}

void ConstructionFrame::setResult(qvArray const* value) {
  if (value) {
    bool const holdsObjects = omIsZELO(value) && !isOpaqueMetaDataArray(value);
    ZELClassI const* const cls = holdsObjects ? omGetArrayClass(value, false) : nullptr;
    if (!cls || cls->getName() != className_) throwMustReturnObject(className_.c_str());
    if (showsSameArray(value, result_.get())) return;
  }
  result_ = QvArrayHolder::sharedCopyOf(value);
  unmade_ = false;
}

void ConstructionFrame::markResultConstructed() {
  for (ZELInterface* const object : objects()) {
    if (object) asObject(object)->markConstructed();
  }
}

qvArray* copyConstructionResult() {
  ConstructionFrame const* const frame = ConstructionFrame::current();
  return frame ? qvCreateSharedDataCopy(frame->result()) : nullptr;
}

qvArray* presetConstructorOutput(ZELMethodInfo const& constructor) {
  ConstructionFrame const* const frame = ConstructionFrame::current();
  if (frame && frame->objects().empty() && findsObjectInFrame(constructor)) return nullptr;
  return copyConstructionResult();
}

void setConstructionResult(qvArray const* value) {
  if (ConstructionFrame* const frame = ConstructionFrame::current()) frame->setResult(value);
}

void releaseConstructionFor(ZELInterface* object) {
  ConstructionFrame* const frame = ConstructionFrame::current();
  if (!frame) return;
  if (!object) return frame->markResultConstructed();

  auto const objects = frame->objects();
  if (object->isValid() || std::find(objects.begin(), objects.end(), object) == objects.end())
    return;
  frame->markResultConstructed();
  frame->setResult(nullptr);
}

bool callClassConstructor(ZELClass* cls, ZELClient const* client, int nrhs, qvArray const** prhs) {
  ZELClassI& classObject = *toClassObject(cls);
  auto const constructors = findInstanceMethods(classObject, classObject.unqualifiedName());
  return !constructors ||
         runMethodCall(*constructors, {.nrhs = nrhs, .prhs = prhs, .client = client});
}

bool callConstructorAndNotify(ZELClass* cls, ZELClient const* client, int nrhs,
                              qvArray const** prhs) {
  if (!callClassConstructor(cls, client, nrhs, prhs)) return false;
  ConstructionFrame* const frame = ConstructionFrame::current();
  if (!frame) return true;
  ZELClassI& classObject = *toClassObject(cls);
  // Without a listener no code runs, and the frame's result stays as it is.
  if (!classObject.areInstanceEventsHeard()) {
    for (ZELInterface* const object : frame->objects()) {
      if (object) classObject.notifyInstanceCreated(object);
    }
    return true;
  }

  // A listener that looks at a property takes the objects out of the frame; they are still the
  // result of the construction.
  auto const objects = QvArrayHolder::sharedCopyOf(frame->result());
  for (ZELInterface* const object : objectElements(objects.get())) {
    if (object) classObject.notifyInstanceCreated(object);
  }
  if (!frame->hasResult()) frame->setResult(objects.get());
  return true;
}

ZELInterfacePtr runDefaultConstruction(ZELInterfacePtr const& object) {
  ZELClass* const cls = object->getClass();
  ConstructionFrame frame(cls->getName(), object);
  cls->callDefaultConstructor(object);
  frame.markResultConstructed();
  // A constructor that has touched a property has taken the object out of the frame.
  return frame.result() ? omGetFirstElementInterface(frame.result()) : object.get();
}

qvArray* omConstructObjectWithClient(ZELNameID const& className, int nrhs, qvArray const** prhs,
                                     ZELClient const* client) {
  ZELClassI& cls = requireConstructibleClass(className);
  // Until the class has its object, nothing else would keep a constructor from clearing it.
  ClassLock const lock(&cls);
  ConstructionFrame frame(className);
  // A constructor in a file asks for its object when it wants it.
  if (!isMDefinedClass(&cls) || cls.getConstructors()->empty()) frame.fill();
  if (!callConstructorAndNotify(&cls, client, nrhs, prhs)) return nullptr;
  frame.markResultConstructed();
  return copyConstructionResult();
}

}  // namespace zelo
