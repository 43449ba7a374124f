// subsref and subsasgn.
//
// Both take a chain: a struct array with the fields "type" ("()", "{}" or ".") and "subs", one
// element for each level. They do the first level themselves, and hand the rest of the chain to
// the part that it selects, whose class may have its own way of indexing.

#include <algorithm>
#include <numeric>
#include <string>

#include <standin/embedding/builtins/builtins.hpp>
#include <standin/embedding/builtins/indexing.hpp>
#include <standin/embedding/builtins/members.hpp>

namespace standin::builtin {
namespace {

enum class Kind { kParentheses, kBraces, kDot };

struct Level {
  Kind kind;
  std::string name;                        ///< Behind a dot.
  std::vector<qvArray const*> subscripts;  ///< Otherwise.
};

[[noreturn]] void raiseBadSubscript() {
  qvErrMsgIdAndTxt("VELKOR:badSubscript", "The value cannot be indexed in this way.");
}

Level levelOf(qvArray const* chain, std::size_t index) {
  std::string const type = qvArrayToStdString(qvGetField_730(chain, index, "type"));
  qvArray const* subs = orEmpty(qvGetField_730(chain, index, "subs"));
  if (type == ".") return {Kind::kDot, qvArrayToStdString(subs), {}};
  if (type != "()" && type != "{}") raiseBadSubscript();

  Level level{type == "()" ? Kind::kParentheses : Kind::kBraces, {}, {}};
  if (qvIsCell(subs)) {
    for (qvArray const* subscript : slotsOf(subs)) level.subscripts.push_back(orEmpty(subscript));
  } else {
    level.subscripts.push_back(subs);
  }
  return level;
}

ArrayPtr chainFrom(qvArray const* chain, std::size_t first) {
  Positions levels(chain->element_count - first);
  std::iota(levels.begin(), levels.end(), first);
  return gather(chain, levels, Sizes{1, levels.size()});
}

bool isObject(qvArray const* array) {
  return array->class_id >= kQvOpaque && array->opaque_kind != kQvMetaDataKind;
}

/// Whether the level, with the parentheses that may follow it, is a call.
bool isCall(qvArray const* array, Level const& level) {
  if (array->class_id == kQvFunctionHandle) return level.kind == Kind::kParentheses;
  return isOpaque(array) && level.kind == Kind::kDot && !findProperty(array, level.name.c_str());
}

/// The values that a level selects: one, or one for each element behind a dot or in braces.
std::vector<ArrayPtr> select(qvArray const* array, Level const& level) {
  std::vector<ArrayPtr> values;
  if (level.kind == Kind::kParentheses) {
    values.push_back(selectElements(array, level.subscripts));
  } else if (level.kind == Kind::kBraces) {
    if (!qvIsCell(array)) raiseBadSubscript();
    ArrayPtr const cells = selectElements(array, level.subscripts);
    for (qvArray const* content : slotsOf(cells.get())) values.push_back(share(content));
  } else if (qvIsScalar(array)) {
    values.emplace_back(getMember(array, level.name.c_str()));
  } else {
    for (std::size_t i = 0; i < array->element_count; ++i) {
      values.emplace_back(getMember(gather(array, {i}, {}).get(), level.name.c_str()));
    }
  }
  return values;
}

ArrayPtr onlyValue(std::vector<ArrayPtr> values) {
  if (values.size() != 1 || !values.front()) raiseBadSubscript();
  return std::move(values.front());
}

/// Makes the call that the chain begins with, and returns how many levels that took. The outputs go
/// to `plhs` when that was all of them, else one goes to `result`.
std::size_t call(qvArray const* array, qvArray const* chain, int nlhs, qvArray** plhs,
                 ArrayPtr& result) {
  Level const level = levelOf(chain, 0);
  bool const argumentsFollow = level.kind == Kind::kDot && chain->element_count > 1 &&
                               levelOf(chain, 1).kind == Kind::kParentheses;
  auto const arguments = argumentsFollow ? levelOf(chain, 1).subscripts : level.subscripts;
  std::size_t const used = argumentsFollow ? 2 : 1;

  qvArray* output = nullptr;
  if (used < chain->element_count) {
    nlhs = 1;
    plhs = &output;
  }
  if (level.kind == Kind::kDot) {
    callMember(array, level.name.c_str(), nlhs, plhs, arguments);
  } else {
    qvInvokeFunctionHandle(array, nlhs, plhs, static_cast<int>(arguments.size()), arguments.data());
  }
  result.reset(output);
  return used;
}

ArrayPtr assign(qvArray const* array, Level const& level, qvArray const* value,
                qvArray const* filler) {
  if (level.kind == Kind::kDot) {
    ArrayPtr result = share(array);
    setMember(result.get(), level.name.c_str(), value);
    return result;
  }
  if (level.kind == Kind::kParentheses) {
    return assignElements(array, level.subscripts, value, filler);
  }
  if (!qvIsCell(array) && !isPlaceholder(array)) raiseBadSubscript();
  ArrayPtr const cell(qvCreateCellMatrix_730(1, 1));
  qvSetCopyInCell(cell.get(), 0, value);
  return assignElements(array, level.subscripts, cell.get());
}

/// The part that the rest of a chain assigns into. A field that does not exist yet is [].
ArrayPtr partToAssign(qvArray const* array, Level const& level) {
  bool const isNewField = level.kind == Kind::kDot && !isOpaque(array) &&
                          qvGetFieldNumber(array, level.name.c_str()) < 0;
  return isNewField ? share(nullptr) : onlyValue(select(array, level));
}

}  // namespace

void subsref(int nlhs, qvArray** plhs, Inputs in) {
  qvArray const* array = in[0];
  qvArray const* chain = in[1];
  Level const level = levelOf(chain, 0);
  ArrayPtr part;
  std::size_t used = 1;
  if (isCall(array, level)) {
    used = call(array, chain, nlhs, plhs, part);
    if (used == chain->element_count) return;
    if (!part) raiseBadSubscript();
  } else if (auto values = select(array, level); chain->element_count > 1) {
    part = onlyValue(std::move(values));
  } else {
    if (std::ssize(values) < nlhs) qvErrMsg(kQvTooManyOutputs);
    values.resize(std::max(nlhs, 1));
    for (ArrayPtr& value : values) *plhs++ = value.release();
    return;
  }

  ArrayPtr const rest = chainFrom(chain, used);
  qvArray const* const next[] = {part.get(), rest.get()};
  if (isObject(part.get())) return dispatchOnFirst("subsref", nlhs, plhs, next);
  subsref(nlhs, plhs, next);
}

ArrayPtr subsasgn(Inputs in) {
  qvArray const* array = in[0];
  qvArray const* chain = in[1];
  Level const level = levelOf(chain, 0);
  if (qvIsScalar(chain)) return assign(array, level, in[2], in.size() > 3 ? in[3] : nullptr);

  ArrayPtr const part = partToAssign(array, level);
  ArrayPtr const rest = chainFrom(chain, 1);
  qvArray const* const next[] = {part.get(), rest.get(), in[2]};
  if (!isObject(part.get())) return assign(array, level, subsasgn(next).get(), nullptr);

  qvArray* output = nullptr;
  dispatchOnFirst("subsasgn", 1, &output, next);
  ArrayPtr const changed(output);
  // Handles have changed in place, and the place that holds them may well be read-only.
  if (!changed || qvIsIdentical(changed.get(), part.get())) return share(array);
  return assign(array, level, changed.get(), nullptr);
}

}  // namespace standin::builtin
