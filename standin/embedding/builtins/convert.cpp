// The functions that are named after a class, and the names of fields.

#include <numeric>

#include <standin/embedding/builtins/builtins.hpp>
#include <standin/embedding/builtins/indexing.hpp>

namespace standin::builtin {
namespace {

/// `cell(sizes...)` makes blank cells of that size.
ArrayPtr makeCell(Inputs in) {
  ArrayPtr const model = zeros(in);
  return ArrayPtr(qvCreateNumericArray_730(model->dimension_count, model->dimensions, kQvCell));
}

}  // namespace

ArrayPtr convert(qvClassID target, Inputs in) {
  if (in.empty()) return ArrayPtr(qvCreateNumericMatrix_730(0, 0, target));
  if (target == kQvCell && qvIsNumeric(in[0])) return makeCell(in);
  if (in.size() > 1) qvErrMsg(kQvTooManyInputs);
  ArrayPtr copy = share(in[0]);
  return copy->class_id == target ? std::move(copy) : ArrayPtr(qvMustBe(copy.get(), target));
}

/// From an object, or from pairs of a name and a value, which is taken as it is.
ArrayPtr makeStruct(Inputs in) {
  if (in.size() == 1 && in[0]->class_id == kQvObject) {
    ArrayPtr object = share(in[0]);
    qvSetArrayType(object.get(), kQvStruct);
    return share(object.get());  // The copy of a struct has no tag.
  }
  if (in.size() == 1) return convert(kQvStruct, in);
  if (in.size() % 2 != 0) qvErrMsg(kQvTooFewInputs);
  ArrayPtr result(qvCreateStructMatrix_730(1, 1, 0, nullptr));
  for (std::size_t i = 0; i < in.size(); i += 2) {
    setMember(result.get(), qvArrayToStdString(in[i]).c_str(), in[i + 1]);
  }
  return result;
}

ArrayPtr fieldnames(Inputs in) {
  if (isOpaque(in[0])) {
    constexpr std::size_t kNameColumn = 2;
    ArrayPtr const table(qvGetCallbacks(in[0]).getPropertyNames(in[0]));
    Positions names(qvGetM(table.get()));
    std::iota(names.begin(), names.end(), kNameColumn * names.size());
    return gather(table.get(), names, Sizes{names.size(), 1});
  }
  if (!hasFields(in[0])) qvErrMsg(kQvInvalidArgument);
  ArrayPtr names(qvCreateCellMatrix_730(in[0]->field_count, 1));
  for (int field = 0; field < qvGetNumberOfFields(in[0]); ++field) {
    qvSetCell_730(names.get(), field, qvCreateString(qvGetFieldNameByNumber(in[0], field)));
  }
  return names;
}

}  // namespace standin::builtin
