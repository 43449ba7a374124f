// How a value is saved: in its entry if it is small, else as a stored array, in which every object
// array and function handle is replaced by its saved form.

#include <unordered_set>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/host_hooks.hpp>
#include <zelo/classes/saved_values.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/persist/failures.hpp>
#include <zelo/persist/save/saver.hpp>
#include <zelo/types/nested_array_walker.hpp>
#include <zelo/types/reference_kinds.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

std::optional<std::uint32_t> integerOf(StorageKind kind, ZELValue value) {
  switch (kind) {
    case StorageKind::Bool:
      return value.as<bool>();
    case StorageKind::Int8:
      return value.as<std::uint8_t>();
    case StorageKind::Int16:
      return value.as<std::uint16_t>();
    case StorageKind::Int32:
      return value.as<std::uint32_t>();
    default:
      return std::nullopt;
  }
}

/// `value` as the host wants it stored.
QvArrayHolder throughHostHook(QvArrayHolder value) {
  zeloConvertArrayToExternalInPlace(value.get());
  qvArray* const replacement = callPostLoadObjectFcn(value.get());
  return replacement == value.get() ? std::move(value) : owned(replacement);
}

/// Whether a copy of `object` holds what it saves: a copy takes the copyable properties alone.
bool isCopiedWhole(ZELInterface const& object) {
  ZELClassI const* const cls = classObjectOf(object);
  bool isWhole = cls != nullptr;
  if (cls) {
    cls->walkHierarchyMembers(&MemberLists::propertyList, [&](PropertyMember const& property) {
      if (isSavedWithObject(*property.info) && !property.info->isCopyAllowed()) isWhole = false;
    });
  }
  return isWhole;
}

/// Whether `value` is stored as it is: preparing it would number and rewrite nothing.
bool isPlainValue(qvArray const* value) {
  return value && !omIsZELO(value) && !isContainer(value) &&
         (value->get_class_id() != kQvFunctionHandle || qvIsEmpty(value));
}

}  // namespace

std::optional<Entry> Saver::storeValue(RecordNumber name, ZELDataTypePtr const& type,
                                       ZELValue value, Destination const& destination,
                                       bool isStored) {
  if (!type) return std::nullopt;
  switch (type->getVelFormat()) {
    case ZELVelFormat::Array:
      if (QvArrayHolder array = toHostArray(type, value)) {
        if (isStored && isEncodedAsItStands(array.get())) {
          beginValue(std::move(array), Root::Value, true, destination);
        } else {
          beginHookedValue(std::move(array), destination);
        }
      }
      break;
    case ZELVelFormat::Object:
      return Entry{name, EntryKind::Object, numberObject(value.as<ZELInterface*>())};
    case ZELVelFormat::Text:
      if (auto const* toText =
              ZELTypeRepository::getConversion(knownName<"string">(), type.getID())) {
        auto const* const text = toText->convertToExternal(value).as<char const*>();
        if (text) return Entry{name, EntryKind::Text, file_.getNameIndex(text)};
      }
      break;
    case ZELVelFormat::Integer:
      if (auto const integer = integerOf(type->getStorageKind(), value)) {
        return Entry{name, EntryKind::Integer, *integer};
      }
      break;
  }
  return std::nullopt;
}

// An array of objects goes through the host's hook as a copy, for which each value object is
// copied, and each copy holds copies of what its properties hold: a chain would be copied again at
// each link, however deep in cells and structs it holds the next. Without a hook that must see it,
// that copy is only encoded and dropped, and numbering a stored value's own objects as copies
// gives the same records, as long as a copy would take every saved property. Any other value still
// goes through the conversion, which shows the host's own handles in it to the host.
bool Saver::isEncodedAsItStands(qvArray const* array) const {
  if (hasPostLoadObjectFcn()) return false;
  auto const isLeafAsItStands = [](qvArray const* leaf) {
    if (!omIsZELO(leaf)) return leaf->get_class_id() != kQvFunctionHandle;
    ZELClassI* const cls = toClassObject(omGetArrayClass(leaf, true));
    return !isOpaqueMetaDataArray(leaf) && cls && !cls->isEnumeration() &&
           std::ranges::all_of(objectElements(leaf), [](ZELInterfacePtr const& element) {
             return !element || element->isHandle() || isCopiedWhole(*element);
           });
  };
  if (!isContainer(array)) return isLeafAsItStands(array);
  // The walker only reads what it is not asked to unshare.
  NestedArrayWalker leaves(const_cast<qvArray*>(array));
  for (qvArray const* leaf = leaves.next(); leaf; leaf = leaves.next()) {
    if (!isLeafAsItStands(leaf)) return false;
  }
  return true;
}

void Saver::beginValue(QvArrayHolder value, Root root, bool asCopies,
                       Destination const& destination) {
  // A value that holds no objects, function handles or containers numbers nothing and is stored
  // as it is: most property values are such.
  if (root == Root::Value && isPlainValue(value.get())) {
    return deliver(destination, std::move(value));
  }
  ValueUnderWay& under = values_.emplace_back(std::move(value), root, asCopies, destination);
  under.customSaveDepth = customSaveDepth_;
  under.frames = frames_.size();
  under.firstNeed = needs_.size();
  // One that cannot be listed fails where it is begun.
  ScopeExit forget([&] { endValue(); });
  if (root == Root::Numbers) {
    listNumberNeeds(under.value.get(), false,
                    toClassObject(omGetArrayClass(under.value.get(), true)));
  } else {
    listNeeds(under.value.get(), under);
  }
  forget.dismiss();
  under.endNeed = needs_.size();
  numbers_.resize(under.endNeed);
  if (under.endNeed != under.firstNeed) return;

  // A value that numbers nothing is prepared at once: nothing could come between.
  QvArrayHolder prepared;
  {
    ScopeExit const end([&] { endValue(); });
    prepared = prepare(under);
  }
  deliver(destination, std::move(prepared));
}

QvArrayHolder Saver::prepare(ValueUnderWay& under) {
  auto const numbers = numbers_.cbegin() + static_cast<std::ptrdiff_t>(under.firstNeed);
  Taken taken{numbers, under.descriptions.cbegin()};
  return under.root == Root::Numbers
             ? encodeByNumbers(under.value.get(), taken)
             : prepareSavedValue(under.value.get(), taken).value_or(std::move(under.value));
}

void Saver::beginHookedValue(QvArrayHolder value, Destination const& destination) {
  beginValue(throughHostHook(std::move(value)), Root::Value, false, destination);
}

void Saver::endValue() {
  needs_.resize(values_.back().firstNeed);
  numbers_.resize(std::min(numbers_.size(), needs_.size()));
  values_.pop_back();
}

// Needs are met one after the other until one puts work under way: the save of an object or the
// defaults of a class, which the walk then does before the next.
void Saver::advanceValue() {
  ValueUnderWay& under = values_.back();
  try {
    ScopedValue const depth(customSaveDepth_, under.customSaveDepth);
    Nesting::Level const level(file_.nesting(), Nesting::kObject);
    std::size_t const jobs = jobs_.size();
    std::size_t const values = values_.size();
    while (under.metNeeds < under.endNeed - under.firstNeed) {
      std::size_t const place = under.firstNeed + under.metNeeds++;
      // Meeting it may add needs, and move them.
      Need const need = needs_[place];
      RecordNumber const number = meet(need, under.asCopies);
      numbers_[place] = number;
      if (jobs_.size() != jobs || values_.size() != values) return;
    }
    QvArrayHolder prepared = prepare(under);
    Destination const destination = under.destination;
    endValue();
    deliver(destination, std::move(prepared));
  } catch (...) {
    failValue(std::current_exception());
  }
}

RecordNumber Saver::meet(Need const& need, bool asCopies) {
  ZELClassI* const cls = need.kind == Need::Kind::Object || need.kind == Need::Kind::Copy
                             ? nullptr
                             : toClassObject(zeliToClass(need.metaClass));
  switch (need.kind) {
    case Need::Kind::Object:
      return numberObject(need.element);
    case Need::Kind::Copy:
      return asCopies ? numberAsCopy(need.element) : numberObject(need.element);
    case Need::Kind::Class:
      return getClassIndex(cls);
    case Need::Kind::Member: {
      if (!cls) raiseInvalidHandle();
      auto const& members = classes_.at(cls->metaClassObject()).encodedMembers;
      if (members.contains(need.name)) return 0;
      ZELEnumInfo* const member = zeliToEnum(cls->getEnumeration(need.name));
      qvArray const* const value = member ? member->getValue() : nullptr;
      QvArrayHolder stored =
          value ? throughHostHook(QvArrayHolder::sharedCopyOf(value)) : QvArrayHolder();
      if (!stored) raiseInvalidHandle();
      beginValue(std::move(stored), Root::Numbers, false,
                 ToMember{cls->metaClassObject(), need.name});
      return 0;
    }
    case Need::Kind::Name:
      return file_.getNameIndex(need.name.c_str());
    case Need::Kind::InvalidEnum:
      // The form has no way to say "no member": such an element loads as the first one.
      if (cls) {
        issueMessageWarning("VELKOR:class:InvalidEnum", Message::WARN_ZELO_SAVE_ERROR,
                            cls->getName(),
                            formatCatalogMessage(Message::ERR_ZELO_INVALID_ENUM, cls->getName()));
      }
      return 0;
  }
  return 0;
}

void Saver::deliver(Destination const& destination, QvArrayHolder prepared) {
  auto const store = [&](RecordNumber name) {
    tables_.storedArrays.push_back(std::move(prepared));
    return Entry{name, EntryKind::StoredArray,
                 static_cast<RecordNumber>(tables_.storedArrays.size() - 1)};
  };
  if (auto const* to = std::get_if<ToPropertySet>(&destination)) {
    tables_.propertySets[to->set].push_back(store(to->name));
  } else if (auto const* to = std::get_if<ToCustomSaveValue>(&destination)) {
    tables_.customSaveValues[to->value].push_back(store(to->name));
    tables_.objects[to->object].customSaveValueIndex = to->value;
  } else if (auto const* to = std::get_if<ToClassDefaults>(&destination)) {
    tables_.classes[to->cls].defaults = std::move(prepared);
  } else if (auto const* to = std::get_if<ToMember>(&destination)) {
    classes_.at(to->metaClass).encodedMembers.emplace(to->name, std::move(prepared));
  } else {
    *std::get<ToCaller>(destination).result = std::move(prepared);
  }
}

// A property whose value cannot be stored is left out, and a custom-save value that cannot be is
// reported, as the recursion would have done there. What fails a class's defaults or a member's
// value fails the value that met it; what reaches no destination that takes it ends the walk.
void Saver::failValue(std::exception_ptr failure) {
  auto const rethrow = [&] { std::rethrow_exception(failure); };
  while (isValueInnermost()) {
    Destination const destination = values_.back().destination;
    endValue();
    if (std::holds_alternative<ToPropertySet>(destination)) {
      std::optional<Failure> const failed = catching(rethrow);
      if (failed->id == Nesting::kTooDeepID) {
        raise(ZELMsgException(failed->id.c_str(), failed->text.c_str()));
      }
      return;
    }
    if (auto const* to = std::get_if<ToCustomSaveValue>(&destination)) {
      std::optional<Failure> const failed = catching<Quorvane::System::IUserException>(rethrow);
      issueMessageWarning(failed->id.c_str(), Message::WARN_ZELO_SAVE_ERROR, to->className,
                          failed->text);
      return;
    }
    if (std::holds_alternative<ToCaller>(destination)) break;
  }
  rethrow();
}

// The preparing walk, first listing what it numbers, then making the prepared value from those
// numbers. Cells and structs recurse, within the bound of the nesting.

void Saver::listNeeds(qvArray const* value, ValueUnderWay& under) {
  if (!value) return;
  if (omIsZELO(value)) return listArrayNeeds(value, under.asCopies);
  bool const isFunctionHandle = value->get_class_id() == kQvFunctionHandle && !qvIsEmpty(value);
  if (!isFunctionHandle && !isContainer(value)) return;

  Nesting::Level const level(file_.nesting(), Nesting::kContainer);
  if (isFunctionHandle) {
    qvArray const* const description =
        under.descriptions.emplace_back(owned(qvFunctionHandleToSavedStruct(value))).get();
    return listNeeds(description, under);
  }
  forEachSlot(value, [&](std::size_t, qvArray const* inner) { listNeeds(inner, under); });
}

void Saver::listArrayNeeds(qvArray const* array, bool asCopies) {
  ZELClassI* const cls = toClassObject(omGetArrayClass(array, true));
  if (cls && cls->isEnumeration()) return listEnumerationNeeds(*cls, array);
  listNumberNeeds(array, asCopies, cls);
}

void Saver::listNumberNeeds(qvArray const* array, bool asCopies, ZELClassI* cls) {
  Need::Kind const kind = asCopies ? Need::Kind::Copy : Need::Kind::Object;
  std::span<ZELInterfacePtr const> const elements = objectElements(array);
  for (ZELInterfacePtr const& element : elements) {
    needs_.push_back(Need{kind, element.get(), {}, {}});
  }
  needs_.push_back(Need{Need::Kind::Class, nullptr, cls ? cls->metaClassObject() : nullptr, {}});
}

void Saver::listEnumerationNeeds(ZELClassI& cls, qvArray const* array) {
  ZELInterfacePtr const metaClass = cls.metaClassObject();
  needs_.push_back(Need{Need::Kind::Class, nullptr, metaClass, {}});
  qvArray const* const underlying = omGetUnderlyingArray(array);
  ZELClassI* const builtin = toClassObject(ZELClass::getClass(qvGetClassName(underlying)));
  needs_.push_back(
      Need{Need::Kind::Class, nullptr, builtin ? builtin->metaClassObject() : nullptr, {}});

  std::unordered_set<ZELNameID> named;
  bool isComplete = true;
  for (std::size_t i = 0; i < qvGetNumberOfElements(underlying); ++i) {
    ZELNameID const name = cls.getEnumerationName(array, i);
    if (name.isNULL()) {
      isComplete = false;
    } else if (named.insert(name).second) {
      needs_.push_back(Need{Need::Kind::Member, nullptr, metaClass, name});
      needs_.push_back(Need{Need::Kind::Name, nullptr, metaClass, name});
    }
  }
  if (!isComplete) needs_.push_back(Need{Need::Kind::InvalidEnum, nullptr, metaClass, {}});
}

Rewritten Saver::prepareSavedValue(qvArray const* value, Taken& taken) {
  if (!value) return std::nullopt;
  if (omIsZELO(value)) return encodeArray(value, taken);
  bool const isFunctionHandle = value->get_class_id() == kQvFunctionHandle && !qvIsEmpty(value);
  if (!isFunctionHandle && !isContainer(value)) return std::nullopt;

  Nesting::Level const level(file_.nesting(), Nesting::kContainer);
  if (isFunctionHandle) {
    QvArrayHolder const& description = *taken.descriptions++;
    return makeFunctionHandleForm(
        prepareSavedValue(description.get(), taken).value_or(description));
  }
  return rewriteSlots(value, [&](qvArray const* inner) { return prepareSavedValue(inner, taken); });
}

QvArrayHolder Saver::encodeArray(qvArray const* array, Taken& taken) {
  file_.savedCell().reset();
  ZELClassI* const cls = toClassObject(omGetArrayClass(array, true));
  return cls && cls->isEnumeration() ? encodeEnumerationArray(*cls, array, taken)
                                     : encodeByNumbers(array, taken);
}

QvArrayHolder Saver::encodeByNumbers(qvArray const* array, Taken& taken) {
  EncodedArray encoded;
  encoded.dimensions.assign(array->get_dimensions(),
                            array->get_dimensions() + qvGetNumberOfDimensions(array));
  auto const elements = static_cast<std::ptrdiff_t>(objectElements(array).size());
  encoded.objects.assign(taken.numbers, taken.numbers + elements);
  taken.numbers += elements;
  encoded.objects.resize(qvGetNumberOfElements(array));
  encoded.classIndex = *taken.numbers++;
  return encoded.toColumn();
}

QvArrayHolder Saver::encodeEnumerationArray(ZELClassI& cls, qvArray const* array, Taken& taken) {
  qvArray const* const underlying = omGetUnderlyingArray(array);
  EnumerationForm form;
  form.classIndex = *taken.numbers++;
  form.builtinClassIndex = *taken.numbers++;
  form.valueIndices = owned(qvCreateNumericArray_730(qvGetNumberOfDimensions(underlying),
                                                     underlying->get_dimensions(), kQvUint32));

  auto const& members = classes_.at(cls.metaClassObject()).encodedMembers;
  std::unordered_map<ZELNameID, std::uint32_t> places;
  for (std::size_t i = 0; i < qvGetNumberOfElements(underlying); ++i) {
    ZELNameID const name = cls.getEnumerationName(array, i);
    if (name.isNULL()) continue;
    auto const [place, isNew] = places.try_emplace(name, form.values.size());
    if (isNew) {
      ++taken.numbers;  // The member's value, which its class keeps.
      form.values.push_back(members.at(name));
      form.valueNames.push_back(*taken.numbers++);
    }
    qvGetData<std::uint32_t>(form.valueIndices.get())[i] = place->second;
  }
  return form.toStruct();
}

}  // namespace zelo
