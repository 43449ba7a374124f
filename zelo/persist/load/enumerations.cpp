// An enumeration array is rebuilt from the names of its members, by the class as it is now. If that
// cannot be done, the names come back in a plain struct, with a warning.

#include <algorithm>

#include <zelo/bridge/calls/language_call.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/host_call.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/persist/load/loader.hpp>
#include <zelo/types/reference_kinds.hpp>

namespace zelo {
namespace {

// The binding is looked up with the arguments themselves, so their class can influence which
// function runs. What the call raises passes through to the caller.
QvArrayHolder callFunction(char const* name, std::vector<qvArray const*> const& arguments) {
  auto const count = static_cast<int>(arguments.size());
  qvArray* output = nullptr;
  invokeFunctionHandle(nullptr, 1, &output, count, arguments.data(),
                       lookupFunctionBinding(name, count, arguments.data()));
  return owned(output);
}

/// The array of `members` that `indices` describes. It goes through the language's functions, since
/// the class may have its own.
QvArrayHolder arrange(std::vector<QvArrayHolder> const& members, qvArray const* indices) {
  std::vector<qvArray const*> arguments;
  // Places count from 0 and may repeat: members {A, B} with indices {1, 0, 1} give the column B,
  // A, B.
  for (std::uint32_t const place : wordsOf(indices)) arguments.push_back(members[place].get());
  QvArrayHolder const column = callFunction("vertcat", arguments);
  if (!column) return {};

  // Owns the size scalars until the call is over, as `arguments` holds bare pointers. Indices of
  // 2x3 lead to reshape(column, 2, 3).
  std::vector<QvArrayHolder> sizes;
  arguments = {column.get()};
  for (std::size_t i = 0; i < qvGetNumberOfDimensions(indices); ++i) {
    auto const size = static_cast<double>(indices->get_dimensions()[i]);
    arguments.push_back(sizes.emplace_back(owned(qvCreateDoubleScalar(size))).get());
  }
  return callFunction("reshape", arguments);
}

// Without indices there is no member to pass to vertcat, so the class has to be given by name. The
// shape is kept: 0x3 indices give a 0x3 array.
QvArrayHolder makeEmpty(ZELNameID const& className, qvArray const* indices) {
  QvArrayHolder empty = owned(omCreateZELOMatrix(0, 0, className));
  qvSetDimensions_730(empty.get(), indices->get_dimensions(), qvGetNumberOfDimensions(indices));
  return empty;
}

/// Whether `value` is one object of `cls` that equals the member `name`.
bool isMember(ZELClassI& cls, qvArray const* value, ZELNameID const& name) {
  ZELInterface const* const object = omGetFirstElementInterface(value);
  // Compares with the class as it is now, so an object of an earlier definition is not taken for a
  // member.
  if (!object || object->getClass() != &cls) return false;
  qvArray const* const underlying = omGetUnderlyingArray(value);
  return underlying && qvIsScalar(underlying) && cls.getEnumerationName(value, 0) == name;
}

}  // namespace

QvArrayHolder Loader::decodeEnumerationStruct(qvArray const* array) {
  if (qvIsEmpty(array)) return {};
  std::optional<EnumerationForm> const form = EnumerationForm::parse(array);
  LoadedClass* const saved = form ? classAt(form->classIndex) : nullptr;
  auto const isName = [&](RecordNumber number) { return file_.getName(number) != nullptr; };
  // Checked for all names up front, because loadMembers and makeFallbackStruct use them without
  // testing for null.
  if (!saved || !std::ranges::all_of(form->valueNames, isName)) {
    warnFileInconsistent();
    return {};
  }

  ZELNameID const& className = saved->qualifiedName;
  ZELClassI* cls = nullptr;
  // Each branch that warns goes on to the fallback struct; only a full list of members returns
  // from inside the chain. User errors alone are caught here, so others leave this method.
  if (auto const failure = attemptUserCode([&] { cls = getClass(*saved); })) {
    warnClassError(className.c_str(), *failure);
  } else if (!cls) {
    issueMessageWarning("VELKOR:class:EnumerableClassNotFound",
                        Message::WARN_ZELO_LOAD_CLASS_NOT_FOUND, className);
  } else if (!cls->isEnumeration()) {
    issueMessageWarning("VELKOR:class:EnumNotLoadableAsEnum",
                        Message::ERR_ZELO_ENUM_NOT_LOADABLE_AS_ENUM, className);
  } else if (auto const members = loadMembers(*saved, *form)) {
    qvArray const* const indices = form->valueIndices.get();
    return qvIsEmpty(indices) ? makeEmpty(className, indices) : arrange(*members, indices);
  } else {
    issueMessageWarning("VELKOR:class:EnumerationNameMissing", Message::ERR_ZELO_ENUM_NAME_MISSING,
                        className);
  }
  return makeFallbackStruct(*form);
}

// None if the class has lost one of the names.
std::optional<std::vector<QvArrayHolder>> Loader::loadMembers(LoadedClass& saved,
                                                              EnumerationForm const& form) {
  std::vector<QvArrayHolder> members;
  // The numbers of all values are noted before the first one loads, so that a load reaching any of
  // these records already finds it known as a member.
  for (QvArrayHolder const& value : form.values) {
    if (auto const objects = EncodedArray::objectsOf(value.get())) {
      enumerationMembers_.insert(objects->begin(), objects->end());
    }
  }
  for (std::size_t i = 0; i < form.values.size(); ++i) {
    // A handle that was loaded would be a new object, and so never the member.
    ZELClassI* cls = getClass(saved);
    bool const isHandle = cls && cls->isHandle();
    QvArrayHolder value = isHandle ? QvArrayHolder() : loadHeterogeneousArray(form.values[i].get());

    // Asked for again, since loading the value can run user code that clears the class and leaves
    // the earlier pointer stale.
    cls = getClass(saved);
    ZELNameID const name = file_.getName(form.valueNames[i]);
    ZELEnumInfo* const member = cls ? zeliToEnum(cls->getEnumeration(name)) : nullptr;
    // One lost name gives up the whole array, as its indices could no longer all be met.
    if (!member) return std::nullopt;
    // The class's own member takes the place of a value that no longer equals it. If Red was saved
    // with other contents than it has now, the loaded object fails the test, and today's Red goes
    // in with a warning. A handle was not loaded at all, so it takes this path as a matter of
    // course and without one.
    if (!isMember(*cls, value.get(), name)) {
      value = owned(zeloConvertArrayToExternal(member->getValue()));
      if (!value) return std::nullopt;
      if (!isHandle) {
        issueMessageWarning("VELKOR:class:EnumerationValueChanged",
                            Message::ERR_ZELO_ENUM_VALUE_CHANGED, name, name);
      }
    }
    // Pushed in the order of valueNames, which is what the places in valueIndices refer to.
    members.push_back(std::move(value));
  }
  return members;
}

QvArrayHolder Loader::makeFallbackStruct(EnumerationForm const& form) const {
  std::vector<QvArrayHolder> names;
  for (RecordNumber const name : form.valueNames) {
    names.push_back(owned(qvCreateString(file_.getName(name))));
  }
  // The indices go out as they were saved, still counting from 0 into the column of names, so the
  // struct keeps which element had which name.
  return makeStruct(
      {{"ValueNames", makeCellColumn(std::move(names))}, {"ValueIndices", form.valueIndices}});
}

}  // namespace zelo
