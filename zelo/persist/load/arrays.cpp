// From an encoded array to an object array, and what becomes of the elements that do not load: they
// stay empty, or are replaced by a default object in a heterogeneous array.

#include <zelo/bridge/calls/method_call.hpp>
#include <zelo/builtin/handle/heterogeneous/heterogeneous_array.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/objects/object.hpp>
#include <zelo/persist/load/loader.hpp>

namespace zelo {

// Decodes one array in a single call of decode(). The view is kept by reference and is a temporary
// at both places that build a decoder, so decode() has to run in the same expression as the
// constructor.
class Loader::ArrayDecoder {
 public:
  ArrayDecoder(Loader& loader, qvArray const* source, EncodedView const& encoded)
      : loader_(loader), source_(source), encoded_(encoded) {}

  QvArrayHolder decode() {
    createResult();
    for (std::size_t i = 0; i < encoded_.objects.size(); ++i) {
      RecordNumber const number = encoded_.objects[i];
      // Silently at first: a default object, or another object system, may yet stand in.
      ZELInterfacePtr element = loader_.loadObject(number, false);
      // One element of the wrong class discards the whole array, not just that element.
      if (element && !acceptClassOf(*element, i)) return emptyResult();
      if (!element && loader_.standsForDeleted(number)) element = makeDeletedHandle(number);

      // In a heterogeneous array a missing element must be filled, so a default object that cannot
      // be had also ends in an empty result.
      if (!element && getDefaultObject_) {
        element = makeDefaultObject(number);
        if (!element) return emptyResult();
      } else if (!element) {
        // An engaged result replaces everything decoded so far, even if the array in it is none.
        if (Rewritten foreign = loadByAnotherType(number)) return std::move(*foreign);
        loader_.getObject(number);  // Only for its warnings.
      }
      omSetArrayElement(result_.get(), i, std::move(element));
    }
    // Still null if the saved class was not found and no element brought one: the caller then gets
    // no array instead of one full of empty elements.
    if (className_.isNULL()) return {};
    // Elements of a heterogeneous array may differ in class, so the array's class can be worked
    // out only once all are in place.
    if (getDefaultObject_) setClassFromElements();
    return std::move(result_);
  }

 private:
  /// A class that fails counts as none; the elements report it.
  void createResult() {
    std::size_t const count = encoded_.objects.size();
    if (LoadedClass* const saved = loader_.classAt(encoded_.classIndex)) {
      attemptUserCode([&] {
        ZELClassI* const cls = loader_.getClass(*saved);
        if (!cls) return;
        if (cls->isSubclass(knownName<"HeterogeneousHandle">())) {
          ZELString const method(saved->qualifiedName, "getDefaultObject", '.');
          getDefaultObject_ = owned(findMethodByQualifiedName(method));
        }
        result_ = owned(omCreateZELOMatrix(count, 1, saved->qualifiedName));
        // Assigned last, so that an error in creating the array leaves both names null and the
        // opaque array below takes its place.
        className_ = savedClassName_ = saved->qualifiedName;
      });
    }
    if (!result_) result_ = owned(omCreateZELOOpaqueMatrix(count, 1));
    // The array is made as a column and then given its saved shape: six objects with dimensions
    // {2, 3} start as 6x1 and become 2x3. Elements are set by linear index, so the shape does not
    // matter to decode().
    qvSetDimensions_730(result_.get(), encoded_.dimensions.data(), encoded_.dimensions.size());
  }

  /// The first element decides the class of an array that is not heterogeneous.
  bool acceptClassOf(ZELInterface const& element, std::size_t index) {
    ZELClassI* const cls = classObjectOf(element);
    if (!cls || getDefaultObject_ || cls->getName() == className_) return true;
    // Suppose the saved class is A and element 0 loads as B: the array becomes one of B, and a
    // later A is refused. If element 0 stays empty, A remains settled and a B at index 1 is
    // refused. Without a settled class, the first element that loads decides, whatever its index.
    if (index == 0 || className_.isNULL()) {
      className_ = cls->getName();
      result_->dispatcher_id = cls->getDispatcherID();
      return true;
    }
    issueMessageWarning("VELKOR:class:loadInconsistentClass",
                        Message::WARN_ZELO_LOAD_INCONSISTENT_CLASS, className_, className_,
                        className_);
    return false;
  }

  ZELInterfacePtr makeDeletedHandle(RecordNumber number) const {
    // Looked up again by name, because loading the elements may have run user code that cleared
    // the class.
    ZELClassI* const cls = savedClassName_.isNULL() ? nullptr : findDefinedClass(savedClassName_);
    if (!cls || savedClassName_ == knownName<"function_handle_workspace">()) return {};
    return loader_.deletedHandle(number, *cls);
  }

  ZELInterfacePtr makeDefaultObject(RecordNumber missing) const {
    ZELInterfacePtr object;
    // Any error but exhausted memory just leaves `object` null, and the warning below reports it
    // without its text.
    attempt([&] {
      qvArray* output = nullptr;
      invokeOpaqueMethod(getDefaultObject_.get(), true, nullptr, 1, &output, 0, nullptr, nullptr);
      object = omGetFirstElementInterface(owned(output).get());
    });
    // A handle that is already deleted does not count as a default object.
    if (!object || object->isBeingDestroyed()) {
      issueMessageWarning("VELKOR:class:InvalidDefaultObject",
                          Message::WARN_ZELO_LOAD_HETARRAY_DEFAULT_INVALID, className_, className_);
      return {};
    }
    ZELNameID const name = savedClassOf(missing);
    issueMessageWarning("VELKOR:class:DefaultObjectSubstitution",
                        Message::WARN_ZELO_LOAD_HETARRAY_GET_DEFAULT_OBJECT, name, name);
    return object;
  }

  /// The whole array as another opaque type loads it, if one of those has the element's class now.
  Rewritten loadByAnotherType(RecordNumber missing) const {
    // Once a class is settled the array belongs to this object system, so the name stays null and
    // no other type is tried.
    ZELNameID const name = className_.isNULL() ? savedClassOf(missing) : ZELNameID();
    QvArrayHolder classArray;
    if (!name.isNULL())
      attemptUserCode([&] { classArray = owned(qvCreateClassArray(name.c_str())); });
    if (!classArray || omIsZELO(classArray.get())) return std::nullopt;
    // The other type gets the whole encoded array, not the one element, because it builds the
    // result by itself.
    return owned(qvGetCallbacks(classArray.get())
                     .load(classArray.get(), source_, loader_.file_.savedCell().slot()));
  }

  void setClassFromElements() {
    // A user error here costs only the warning; the array is still returned with its elements.
    if (attemptUserCode([&] { omSetClassOfHeterogeneousArray(result_.get()); })) {
      issueMessageWarning("VELKOR:class:LoadedHetArrayInvalid",
                          Message::WARN_ZELO_LOAD_HETARRAY_INVALID, savedClassName_);
    }
  }

  ZELNameID savedClassOf(RecordNumber object) const {
    LoadedClass const* const saved = loader_.classOfObject(object);
    return saved ? saved->qualifiedName : ZELNameID();
  }

  QvArrayHolder emptyResult() const { return owned(omCreateZELOMatrix(0, 1, className_)); }

  Loader& loader_;
  qvArray const* source_;
  EncodedView const& encoded_;
  QvArrayHolder result_;
  ZELNameID savedClassName_;        ///< The null name unless that class exists.
  ZELNameID className_;             ///< The result's; the null name until it is settled.
  QvArrayHolder getDefaultObject_;  ///< The method of a heterogeneous array; else none.
};

ZELInterfacePtr Loader::deletedHandle(RecordNumber number, ZELClassI& cls) {
  if (!mayStandFor(cls, number)) {
    if (warnOnLoad_) warnNotAMember(cls.getUnqualifiedName());
    return {};
  }
  // The class must match as well as the number. If record 5 is kept as a deleted A and is asked
  // for as a B, a new handle is made and the entry for A stays.
  auto const known = deletedHandles_.find(number);
  if (known != deletedHandles_.end() && known->second.className == cls.getName()) {
    return known->second.object;
  }
  ZELInterfacePtr deleted = cls.createInstance();
  if (!deleted) return {};
  // Without this the new instance would pass for a live handle.
  asObject(deleted)->markDestroyed();
  if (number != 0) deletedHandles_.try_emplace(number, DeletedHandle{cls.getName(), deleted});
  return deleted;
}

QvArrayHolder Loader::loadHeterogeneousArray(qvArray const* encoded) {
  if (!encoded) return {};
  ClassUse const use;
  if (qvIsStruct(encoded) || encoded->get_class_id() == kQvObject) {
    return decodeEnumerationStruct(encoded);
  }
  std::optional<EncodedArray> const parsed = EncodedArray::parse(encoded);
  if (parsed) {
    // The spans point into `parsed`, which therefore has to outlive the decoding.
    return ArrayDecoder(*this, encoded, {parsed->dimensions, parsed->objects, parsed->classIndex})
        .decode();
  }
  warnFileInconsistent();
  return {};
}

// Read in place: {mark, 2, 1, 1, the object, the class if there is one}.
void Loader::noteSeen(Frame& frame, qvArray const* stored) {
  // Cleared first, so that a value of another form does not leave the previous item's form behind.
  frame.seen = SeenObject();
  std::span<std::uint32_t const> const words = wordsOf(stored);
  if (words.size() < 5 || words[0] != kSavedFormMark || words[1] != 2 || words[2] != 1 ||
      words[3] != 1) {
    return;
  }
  std::optional<std::span<std::uint32_t const>> const objects = EncodedArray::objectsOf(stored);
  if (!objects || objects->size() != 1) return;
  // For {mark, 2, 1, 1, 7, 3} the object is 7 and the class 3; with only five words the class is
  // 0, which means none.
  frame.seen = {stored, words[4], words.size() > 5 ? words[5] : 0};
}

Rewritten Loader::decodeSeen(qvArray const* stored) {
  // Compared by address, so only the very array that noteSeen read for the innermost frame
  // matches; for any other the caller has to restore it the long way.
  if (frames_.empty() || !stored || frames_.back().seen.array != stored) return std::nullopt;
  ClassUse const use;
  // A copy, since the decoder holds a span over the object number while loading may change the
  // frames.
  SeenObject const seen = frames_.back().seen;
  constexpr std::size_t kScalar[] = {1, 1};
  return ArrayDecoder(*this, stored, {kScalar, {&seen.object, 1}, seen.classIndex}).decode();
}

}  // namespace zelo
