#include <algorithm>
#include <numeric>

#include <standin/embedding/builtins/indexing.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/builtin/handle/heterogeneous/heterogeneous_array.hpp>
#include <zelo/host/drosk.hpp>

namespace standin::builtin {
namespace {

[[noreturn]] void raiseClassMismatch(qvArray const* array, qvArray const* model) {
  qvErrMsgIdAndTxt("VELKOR:classMismatch", "This %s does not fit into that %s array.",
                   qvGetClassName(array), qvGetClassName(model));
}

ArrayPtr withFieldOrderOf(qvArray const* array, qvArray const* model) {
  if (array->field_count != model->field_count) raiseClassMismatch(array, model);
  ArrayPtr result = createLike(model, dimensionsOf(array));
  for (int field = 0; field < qvGetNumberOfFields(model); ++field) {
    int const source = qvGetFieldNumber(array, qvGetFieldNameByNumber(model, field));
    if (source < 0) raiseClassMismatch(array, model);
    for (std::size_t i = 0; i < array->element_count; ++i) {
      qvSetFieldByNumber_730(result.get(), i, field,
                             qvCreateSharedDataCopy(qvGetFieldByNumber_730(array, i, source)));
    }
  }
  return result;
}

bool isColon(qvArray const* subscript) {
  return qvIsChar(subscript) && qvIsScalar(subscript) && qvGetScalar(subscript) == ':';
}

bool isRow(qvArray const* array) { return array->dimension_count == 2 && qvGetM(array) == 1; }
bool isColumn(qvArray const* array) { return array->dimension_count == 2 && qvGetN(array) == 1; }

Positions allPositions(std::size_t extent) {
  Positions positions(extent);
  std::iota(positions.begin(), positions.end(), 0);
  return positions;
}

Positions positionsOf(qvArray const* subscript, std::size_t extent) {
  if (isColon(subscript)) return allPositions(extent);
  Positions positions;
  for (std::size_t i = 0; i < subscript->element_count; ++i) {
    if (!qvIsLogical(subscript)) {
      positions.push_back(positionAt(subscript, i));
    } else if (numberAt(subscript, i) != 0) {
      positions.push_back(i);
    }
  }
  return positions;
}

/// What a list of subscripts picks. The last subscript runs over all remaining dimensions.
struct Selection {
  Selection(qvArray const* array, Inputs subscripts) : extents(subscripts.size(), 1) {
    for (std::size_t d = 0; d < array->dimension_count; ++d) {
      extents[std::min(d, extents.size() - 1)] *= array->dimensions[d];
    }
    reach = extents;
    for (std::size_t d = 0; d < extents.size(); ++d) {
      along.push_back(positionsOf(orEmpty(subscripts[d]), extents[d]));
      for (std::size_t const position : along[d]) reach[d] = std::max(reach[d], position + 1);
    }
  }

  bool grows() const { return reach != extents; }

  Sizes counts() const {
    Sizes sizes;
    for (Positions const& positions : along) sizes.push_back(positions.size());
    return sizes;
  }

  /// In an array of the size `reach`.
  Positions positions() const {
    Positions result{0};
    std::size_t stride = 1;
    for (std::size_t d = 0; d < along.size(); ++d) {
      Positions extended;
      for (std::size_t const position : along[d]) {
        for (std::size_t const base : result) extended.push_back(base + position * stride);
      }
      result = std::move(extended);
      stride *= reach[d];
    }
    return result;
  }

  Sizes extents;
  Sizes reach;  ///< The extents, grown to hold every position.
  std::vector<Positions> along;
};

/// The size of `count` elements of `array` that are taken in one run.
Sizes vectorLike(qvArray const* array, std::size_t count) {
  return isColumn(array) && !qvIsScalar(array) ? Sizes{count, 1} : Sizes{1, count};
}

Sizes sizeOfSelection(qvArray const* array, Inputs subscripts, Sizes counts) {
  if (subscripts.size() > 1) return counts;
  qvArray const* index = orEmpty(subscripts[0]);
  if (isColon(index)) return {counts[0], 1};
  bool const bothVectors = (isRow(array) != isColumn(array)) && (isRow(index) || isColumn(index));
  if (bothVectors || qvIsLogical(index)) return vectorLike(array, counts[0]);
  return {index->dimensions, index->dimensions + index->dimension_count};
}

Sizes grownSize(qvArray const* array, Selection const& selection) {
  if (selection.reach.size() >= array->dimension_count) return selection.reach;
  if (selection.reach.size() > 1 || !(qvIsEmpty(array) || isRow(array) || isColumn(array))) {
    raiseIndexOutOfBounds();
  }
  return vectorLike(array, selection.reach[0]);
}

ArrayPtr deleteElements(qvArray const* array, Inputs subscripts) {
  Selection selection(array, subscripts);
  if (selection.grows()) raiseIndexOutOfBounds();
  auto const partial = std::find_if_not(subscripts.begin(), subscripts.end() - 1, isColon);
  if (!std::all_of(partial + 1, subscripts.end(), isColon)) qvErrMsg(kQvSizeMismatch);

  auto const d = static_cast<std::size_t>(partial - subscripts.begin());
  std::vector<bool> deleted(selection.extents[d]);
  for (std::size_t const position : selection.along[d]) deleted[position] = true;
  selection.along[d] = allPositions(deleted.size());
  std::erase_if(selection.along[d], [&](std::size_t position) { return deleted[position]; });

  Sizes const counts = selection.counts();
  return gather(array, selection.positions(),
                counts.size() > 1 ? counts : vectorLike(array, counts[0]));
}

/// `array` at a greater size, with `filler` in the new places.
ArrayPtr grow(ArrayPtr array, Sizes const& size, qvArray const* filler) {
  if (!filler) {
    qvResizeArray(array.get(), size.size(), size.data());
    return array;
  }
  ArrayPtr const element = conform(filler, array.get(), array->is_complex);
  if (!qvIsScalar(element.get())) qvErrMsg(kQvSizeMismatch);
  ArrayPtr grown = gather(element.get(), Positions(countElements(size)), size);

  ArrayPtr const isOld(qvCreateLogicalArray_730(array->dimension_count, array->dimensions));
  std::fill_n(qvGetData<bool>(isOld.get()), isOld->element_count, true);
  qvResizeArray(isOld.get(), size.size(), size.data());
  std::size_t from = 0;
  for (std::size_t const to : positionsOf(isOld.get(), 0)) {
    copyElement(grown.get(), to, array.get(), from++);
  }
  return grown;
}

}  // namespace

bool isPlaceholder(qvArray const* array) {
  // An array with elements is told apart by its count, without a look at its sizes, which lie
  // apart from the header's other fields.
  return array->class_id == kQvDouble && array->dimension_count == 2 && qvIsEmpty(array) &&
         qvGetM(array) == 0 && qvGetN(array) == 0;
}

int dominance(qvArray const* array) {
  if (isPlaceholder(array)) return 0;
  switch (array->class_id) {
    case kQvLogical:
      return 1;
    case kQvDouble:
      return 2;
    case kQvSingle:
      return 3;
    default:
      return 4;
    case kQvChar:
      return 5;
    case kQvStruct:
    case kQvFunctionHandle:
      return 6;
    case kQvOpaque:
    case kQvObject:
      return 7;
    case kQvCell:
      return 8;
  }
}

qvArray const* dominantArray(Inputs arrays) {
  return arrays.empty() ? orEmpty(nullptr) : *std::ranges::max_element(arrays, {}, dominance);
}

bool conforms(qvArray const* array, qvArray const* model, bool complex) {
  if (holdsNumbers(array) && holdsNumbers(model)) {
    return array->class_id == model->class_id && array->is_complex == complex;
  }
  // Objects go by the class in their header, whatever the elements are.
  return qvGetTypeID(array) == qvGetTypeID(model) && !hasFields(array);
}

ArrayPtr conform(qvArray const* array, qvArray const* model, bool complex) {
  if (conforms(array, model, complex)) return share(array);
  if (holdsNumbers(array) && holdsNumbers(model)) {
    return convertNumbers(array, model->class_id, complex ? kQvComplex : kQvReal);
  }
  if (qvGetTypeID(array) == qvGetTypeID(model)) return withFieldOrderOf(array, model);
  if (qvIsEmpty(array) && !isOpaque(array)) return createLike(model, dimensionsOf(array));
  if (!qvIsCell(model)) raiseClassMismatch(array, model);
  ArrayPtr cell(qvCreateCellMatrix_730(1, 1));
  qvSetCopyInCell(cell.get(), 0, array);
  return cell;
}

ArrayPtr gather(qvArray const* array, Positions const& positions, Dimensions size) {
  ArrayPtr result = createLike(array, size);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    copyElement(result.get(), i, array, positions[i]);
  }
  return result;
}

ArrayPtr selectElements(qvArray const* array, Inputs subscripts) {
  if (subscripts.empty()) return share(array);
  Selection const selection(array, subscripts);
  if (selection.grows()) raiseIndexOutOfBounds();
  ArrayPtr result =
      gather(array, selection.positions(), sizeOfSelection(array, subscripts, selection.counts()));
  if (qvIsHeterogeneousArray(result.get()) && !qvIsEmpty(result.get())) {
    zelo::omSetClassOfHeterogeneousArray(result.get());
  }
  return result;
}

ArrayPtr assignElements(qvArray const* array, Inputs subscripts, qvArray const* value,
                        qvArray const* filler) {
  if (subscripts.empty()) qvErrMsg(kQvInvalidArgument);
  if (isPlaceholder(value)) return deleteElements(array, subscripts);

  qvArray const* const both[] = {array, value};
  qvArray const* model = qvIsEmpty(array) || holdsNumbers(array) ? dominantArray(both) : array;
  bool const complex = array->is_complex || value->is_complex;
  ArrayPtr const source = conform(value, model, complex);
  ArrayPtr result = conform(array, model, complex);

  Selection const selection(array, subscripts);
  bool const spreads = qvIsScalar(source.get());
  if (!spreads && source->element_count != countElements(selection.counts())) {
    qvErrMsg(kQvSizeMismatch);
  }
  if (selection.grows()) result = grow(std::move(result), grownSize(array, selection), filler);
  qvUnshareShallowEx(result.get());
  std::size_t from = 0;
  for (std::size_t const to : selection.positions()) {
    copyElement(result.get(), to, source.get(), spreads ? 0 : from++);
  }
  if (selection.grows() && zelo::omIsZELO(result.get())) {
    zelo::omPopulateZELOqvArray(result.get(), nullptr);
  }
  return result;
}

void dispatchOnFirst(char const* name, int nlhs, qvArray** plhs, Inputs in) {
  Mdispatcher& dispatcher = *Mdispatcher::pDMain;
  dispatcher.lookup(nullptr, dispatcher.set_sfuncname_to_funcidx(name), 1, in.data())
      ->dispatch(nlhs, plhs, static_cast<int>(in.size()), in.data());
}

}  // namespace standin::builtin
