#include <algorithm>
#include <functional>

#include <zelo/builtin/handle/relational_operators.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

/// The operand whose size the result has: a scalar goes with every element of the other.
qvArray const* operandThatGivesTheSize(qvArray const* a, qvArray const* b) {
  if (qvIsScalar(a)) return b;
  if (!qvIsScalar(b) && (qvGetM(a) != qvGetM(b) || qvGetN(a) != qvGetN(b))) {
    qvErrMsg(kQvSizeMismatch);
  }
  return a;
}

/// `unlikeResult` is the answer when an operand is no object at all.
template <Literal name, class Compare, bool unlikeResult = false>
class HandleOpMI final : public NativeMethodInfo {
 public:
  HandleOpMI()
      : NativeMethodInfo({.name = name.text, .isFirstArgDispatch = false},
                         {.inputs = {{"A", "any"}, {"B", "any"}}, .outputs = {{"TF", "logical"}}}) {
  }

 private:
  void run(MethodCall const& call) override {
    qvArray* const result = createResult(operandThatGivesTheSize(call.prhs[0], call.prhs[1]));
    auto const a = objectElements(call.prhs[0]);
    auto const b = objectElements(call.prhs[1]);
    if (!a.empty() && !b.empty()) {
      bool* const answers = qvGetData<bool>(result);
      for (std::size_t i = 0; i < qvGetNumberOfElements(result); ++i) {
        answers[i] = Compare()(a[a.size() == 1 ? 0 : i].get(), b[b.size() == 1 ? 0 : i].get());
      }
    }
    call.setResult(result);
  }

  static qvArray* createResult(qvArray const* size) {
    qvArray* const result =
        qvCreateLogicalArray_730(qvGetNumberOfDimensions(size), size->get_dimensions());
    std::fill_n(qvGetData<bool>(result), qvGetNumberOfElements(result), unlikeResult);
    return result;
  }
};

using HandleEqMI = HandleOpMI<"eq", std::equal_to<>>;
using HandleNeMI = HandleOpMI<"ne", std::not_equal_to<>, true>;
using HandleLtMI = HandleOpMI<"lt", std::less<>>;
using HandleGtMI = HandleOpMI<"gt", std::greater<>>;
using HandleLeMI = HandleOpMI<"le", std::less_equal<>>;
using HandleGeMI = HandleOpMI<"ge", std::greater_equal<>>;

}  // namespace

void addRelationalOperators(ZELClass& handleClass) {
  handleClass.addMethod(new HandleEqMI);
  handleClass.addMethod(new HandleNeMI);
  handleClass.addMethod(new HandleLtMI);
  handleClass.addMethod(new HandleGtMI);
  handleClass.addMethod(new HandleLeMI);
  handleClass.addMethod(new HandleGeMI);
}

}  // namespace zelo
