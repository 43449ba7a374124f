// The table of built-in functions, with those that are too small for a file.

#include <algorithm>
#include <functional>
#include <limits>
#include <type_traits>

#include <standin/embedding/builtins/builtins.hpp>
#include <standin/embedding/builtins/indexing.hpp>

namespace standin {
namespace {

using namespace builtin;

constexpr int kAny = std::numeric_limits<int>::max();

/// Makes a gateway of a function that takes from `kFewest` to `kMost` inputs.
template <auto function, int kFewest, int kMost = kFewest>
void gateway(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  if (nrhs < kFewest) qvErrMsg(kQvTooFewInputs);
  if (nrhs > kMost) qvErrMsg(kQvTooManyInputs);
  std::vector<qvArray const*> in(prhs, prhs + nrhs);
  std::ranges::transform(in, in.begin(), orEmpty);
  if constexpr (std::is_invocable_v<decltype(function), Inputs>) {
    if (nlhs > 1) qvErrMsg(kQvTooManyOutputs);
    if (ArrayPtr output = function(in)) plhs[0] = output.release();
  } else {
    function(nlhs, plhs, in);
  }
}

ArrayPtr scalar(bool value) { return ArrayPtr(qvCreateLogicalScalar(value)); }
ArrayPtr scalar(std::size_t value) {
  return ArrayPtr(qvCreateDoubleScalar(static_cast<double>(value)));
}

template <auto question>
ArrayPtr ask(Inputs in) {
  return scalar(question(in[0]));
}

template <auto question>
constexpr qvGateway kQuery = gateway<ask<question>, 1>;

std::size_t length(qvArray const* array) {
  return qvIsEmpty(array) ? 0 : std::ranges::max(dimensionsOf(array));
}

bool isVector(qvArray const* array) {
  return array->dimension_count == 2 && (qvGetM(array) == 1 || qvGetN(array) == 1);
}

bool isReal(qvArray const* array) { return holdsNumbers(array) && !array->is_complex; }

template <qvClassID kTarget>
ArrayPtr convertTo(Inputs in) {
  return convert(kTarget, in);
}

template <qvClassID kTarget>
constexpr qvGateway kConverter = gateway<convertTo<kTarget>, 0, kAny>;

template <bool kNansEqual>
ArrayPtr isequal(Inputs in) {
  return scalar(std::all_of(in.begin() + 1, in.end(), [&](qvArray const* other) {
    return qvAreMatricesEqualNanOptional(in[0], other, kNansEqual);
  }));
}

ArrayPtr areTextsEqual(Inputs in) { return scalar(qvIsChar(in[0]) && qvIsIdentical(in[0], in[1])); }

/// An operator on real numbers, element by element; a scalar meets every element of the other.
template <typename Operator>
ArrayPtr elementwise(Inputs in) {
  qvArray const* a = in[0];
  qvArray const* b = in[1];
  if (!isReal(a) || !isReal(b)) qvErrMsg(kQvInvalidArgument);
  if (!qvIsScalar(a) && !qvIsScalar(b) && !qvIsSameSize(a, b)) qvErrMsg(kQvSizeMismatch);

  constexpr bool kCompares = std::is_same_v<std::invoke_result_t<Operator, Number, Number>, bool>;
  qvArray const* model = dominantArray(in);
  qvClassID const arithmetic = qvIsNumeric(model) ? model->class_id : kQvDouble;
  qvArray const* shape = qvIsScalar(a) ? b : a;
  ArrayPtr result(qvCreateNumericArray_730(shape->dimension_count, shape->dimensions,
                                           kCompares ? kQvLogical : arithmetic));
  for (std::size_t i = 0; i < result->element_count; ++i) {
    setNumber(result.get(), i,
              Operator{}(numberAt(a, qvIsScalar(a) ? 0 : i), numberAt(b, qvIsScalar(b) ? 0 : i)));
  }
  return result;
}

constexpr qvClassID kNumberClasses[] = {kQvLogical, kQvChar,   kQvDouble, kQvSingle,
                                        kQvInt8,    kQvUint8,  kQvInt16,  kQvUint16,
                                        kQvInt32,   kQvUint32, kQvInt64,  kQvUint64};

constexpr Builtin generic(char const* name, qvGateway function) { return {name, function, {}}; }

template <typename Operator>
constexpr Builtin numeric(char const* name) {
  return {name, gateway<elementwise<Operator>, 2>, kNumberClasses};
}

constexpr Builtin kBuiltins[] = {
    generic("subsref", gateway<subsref, 2>),
    generic("subsasgn", gateway<subsasgn, 3>),
    generic("_subsasgnwithfiller", gateway<subsasgn, 4>),
    generic("cat", gateway<cat, 1, kAny>),
    generic("horzcat", gateway<horzcat, 0, kAny>),
    generic("vertcat", gateway<vertcat, 0, kAny>),
    generic("transpose", gateway<transpose, 1>),
    generic("ctranspose", gateway<ctranspose, 1>),
    generic("permute", gateway<permute, 2>),
    generic("reshape", gateway<reshape, 2, kAny>),
    generic("sort", gateway<builtin::sort, 1>),
    generic("zeros", gateway<zeros, 0, kAny>),
    generic("fieldnames", gateway<fieldnames, 1>),
    generic("fields", gateway<fieldnames, 1>),
    generic("disp", gateway<disp, 1>),
    generic("display", gateway<display, 1>),

    generic("size", gateway<builtin::size, 1, 2>),
    generic("numel", kQuery<qvGetNumberOfElements>),
    generic("ndims", kQuery<qvGetNumberOfDimensions>),
    generic("length", kQuery<length>),
    generic("isempty", kQuery<qvIsEmpty>),
    generic("isscalar", kQuery<qvIsScalar>),
    generic("isvector", kQuery<isVector>),
    generic("isreal", kQuery<isReal>),
    generic("iscell", kQuery<qvIsCell>),
    generic("ischar", kQuery<qvIsChar>),
    generic("isequal", gateway<isequal<false>, 2, kAny>),
    generic("isequalwithequalnans", gateway<isequal<true>, 2, kAny>),
    generic("strcmp", gateway<areTextsEqual, 2>),

    generic("cell", kConverter<kQvCell>),
    generic("struct", gateway<makeStruct, 0, kAny>),
    generic("logical", kConverter<kQvLogical>),
    generic("char", kConverter<kQvChar>),
    generic("double", kConverter<kQvDouble>),
    generic("single", kConverter<kQvSingle>),
    generic("int8", kConverter<kQvInt8>),
    generic("uint8", kConverter<kQvUint8>),
    generic("int16", kConverter<kQvInt16>),
    generic("uint16", kConverter<kQvUint16>),
    generic("int32", kConverter<kQvInt32>),
    generic("uint32", kConverter<kQvUint32>),
    generic("int64", kConverter<kQvInt64>),
    generic("uint64", kConverter<kQvUint64>),
    generic("function_handle", kConverter<kQvFunctionHandle>),

    numeric<std::plus<>>("plus"),
    numeric<std::minus<>>("minus"),
    numeric<std::multiplies<>>("times"),
    numeric<std::equal_to<>>("eq"),
    numeric<std::not_equal_to<>>("ne"),
    numeric<std::less<>>("lt"),
    numeric<std::less_equal<>>("le"),
    numeric<std::greater<>>("gt"),
    numeric<std::greater_equal<>>("ge"),
};

}  // namespace

std::span<Builtin const> builtins() { return kBuiltins; }

}  // namespace standin
