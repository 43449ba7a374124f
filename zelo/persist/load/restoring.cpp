// The restoring of one object, on its frame, always in this order: its build (a custom load, or
// else its construction); its children; its saved defaults and then its saved values; its load
// hook; its dynamic properties; and the word to its class info. Each item of a stage first asks for
// the objects that it needs (addWantedBy), which the stack completes before the item runs, so that
// the item finds them made: that keeps the order of the recursion without its depth.
//
// User code may delete the object at any step: the objects that an item asks for run theirs before
// it, and the item runs its own. So after each stretch of user code the frame asks keepsObject, the
// one question that every road of the load asks, and ends as soon as the object is gone: what is
// deleted takes nothing more of the set, and loads as a deleted handle.

#include <unordered_set>

#include <zelo/core/object_array.hpp>
#include <zelo/persist/load/loader.hpp>

namespace zelo {
namespace {

std::size_t fieldsOf(qvArray const* defaults) {
  return defaults ? static_cast<std::size_t>(qvGetNumberOfFields(defaults)) : 0;
}

}  // namespace

bool Loader::findNextItem(Frame& frame) {
  while (frame.item == itemsOf(frame)) {
    if (frame.stage == Stage::Complete) return false;
    enterStage(frame, static_cast<Stage>(static_cast<int>(frame.stage) + 1));
  }
  return true;
}

void Loader::runStep(Frame& frame) {
  Nesting::Level const level(file_.nesting(), Nesting::kObject);
  runItem(frame);
  frame.seen = SeenObject();
  ++frame.item;
}

void Loader::enterStage(Frame& frame, Stage stage) {
  ZELInterfacePtr& object = progress_[frame.number].object;
  ObjectInfo const& record = tables_.objects[frame.number];
  frame.stage = stage;
  frame.item = 0;
  // A custom-saved object takes nothing of its own from the set but its value and its children.
  if (isCustomSaved(record) && stage > Stage::Children && stage < Stage::Loaded) {
    frame.stage = Stage::Loaded;
  }
  if (frame.stage == Stage::Children) {
    frame.children = childrenOf(frame.number);
  } else if (frame.stage == Stage::Defaults) {
    frame.defaults = savedDefaultsOf(frame.number, *object);
    frame.entries = recordAt(tables_.propertySets, record.propertySetIndex);
    frame.dynamic = recordAt(tables_.dynamicPropsLists, record.dynamicPropsIndex);
  }
}

std::size_t Loader::itemsOf(Frame const& frame) const {
  switch (frame.stage) {
    case Stage::Build:
    case Stage::Hook:
    case Stage::Loaded:
      return 1;
    case Stage::Children:
      return frame.children.size();
    case Stage::Defaults:
      return fieldsOf(frame.defaults);
    case Stage::Values:
      return frame.entries ? frame.entries->size() : 0;
    case Stage::DynamicProperties:
      return frame.dynamic ? frame.dynamic->metaObjects.size() : 0;
    case Stage::Complete:
      break;
  }
  return 0;
}

// Each item that makes a value first asks whether the object still stands once that is made: what
// it asks for unforeseen (an enumeration's members, a class that loads) may run user code.
void Loader::runItem(Frame& frame) {
  switch (frame.stage) {
    case Stage::Build:
      return buildObject(frame.number);
    case Stage::Children:
      return addChild(frame.number, frame.children[frame.item]);
    case Stage::Defaults: {
      qvArray const* const saved = qvGetFieldByNumber_730(frame.defaults, 0, frame.item);
      if (!saved) return;
      return restoreDefault(frame.number, qvGetFieldNameByNumber(frame.defaults, frame.item),
                            saved);
    }
    case Stage::Values:
      frame.isComplete &=
          restoreProperty(frame.number, (*frame.entries)[frame.item], frame.defaults);
      return;
    case Stage::Hook:
      return runLoadHook(frame);
    case Stage::DynamicProperties:
      return restoreDynamicProperty(frame.number, frame.dynamic->metaObjects[frame.item]);
    case Stage::Loaded: {
      ZELInterfacePtr const object = progress_[frame.number].object;
      return object->getClass()->getClassInfo()->instanceLoaded(object, nullptr);
    }
    case Stage::Complete:
      return;
  }
}

// The load hook gets the object or, if that could not take every value, a struct of them.
void Loader::runLoadHook(Frame const& frame) {
  QvArrayHolder const value =
      frame.isComplete ? owned(omCreateZELOScalar(progress_[frame.number].object))
                       : toStruct(frame.entries ? *frame.entries : PVPair(), frame.defaults);
  if (!keepsObject(frame.number)) return;
  ZELInterfacePtr& object = progress_[frame.number].object;
  classObjectOf(*object)->customLoad(object, value.get(), ZELDataTypePtr(knownName<"any">()));
}

// What the item would ask for as it runs, in the same order; anything else that it asks for it
// loads at once.
void Loader::addWantedBy(Frame& frame, std::vector<RecordNumber>& wanted) {
  ZELInterfacePtr const& object = progress_[frame.number].object;
  switch (frame.stage) {
    case Stage::Build: {
      // A custom load's value may hold the next custom-saved object, and so on as deep as the save
      // let them nest: made here, they take no room of the nesting.
      ObjectInfo const& record = tables_.objects[frame.number];
      PVPair const* const value = recordAt(tables_.customSaveValues, record.customSaveValueIndex);
      if (isCustomSaved(record) && value && !value->empty() && getDataType(value->front().name)) {
        collectObjects(value->front(), wanted);
      }
      break;
    }
    case Stage::Children:
      wanted.push_back(frame.children[frame.item]);
      break;
    case Stage::Defaults:
      collectObjects(qvGetFieldByNumber_730(frame.defaults, 0, frame.item), wanted);
      break;
    case Stage::Values: {
      Entry const& entry = (*frame.entries)[frame.item];
      // A value that no property takes is asked for only by the struct for the load hook.
      if (object && loadableProperty(*object, savedName(entry.name))) {
        collectObjects(entry, wanted);
        if (entry.kind == EntryKind::StoredArray) noteSeen(frame, storedArrayAt(entry.value));
      }
      break;
    }
    case Stage::Hook:
      if (frame.isComplete) break;
      for (Entry const& entry : frame.entries ? *frame.entries : PVPair()) {
        collectObjects(entry, wanted);
      }
      for (std::size_t field = 0; field < fieldsOf(frame.defaults); ++field) {
        collectObjects(qvGetFieldByNumber_730(frame.defaults, 0, field), wanted);
      }
      break;
    case Stage::DynamicProperties:
      if (RecordNumber const metaObject = frame.dynamic->metaObjects[frame.item];
          isDynamicProperty(metaObject)) {
        wanted.push_back(metaObject);
      }
      break;
    default:
      break;
  }
}

/// The saved children, in their order, each once: a damaged set may chain them in a ring.
std::vector<RecordNumber> Loader::childrenOf(RecordNumber number) {
  std::vector<RecordNumber> children;
  std::unordered_set<RecordNumber> seen;
  for (RecordNumber next = tables_.objects[number].firstChildIndex;
       recordAt(progress_, next) && seen.insert(next).second;
       next = tables_.objects[next].nextSiblingIndex) {
    children.push_back(next);
  }
  return children;
}

void Loader::addChild(RecordNumber number, RecordNumber childNumber) {
  ZELInterfacePtr child = loadObject(childNumber, true);
  if (!keepsObject(number)) return;
  ZELInterfacePtr const& parent = progress_[number].object;
  // An object refuses itself and its ancestors as children.
  if (survives(child)) attempt([&] { parent->addChild(classObjectOf(*parent)->client(), child); });
}

}  // namespace zelo
