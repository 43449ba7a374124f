#include <zelo/builtin/handle/relational_operators.hpp>
#include <zelo/core/builtin_infos.hpp>

namespace zelo {
namespace {

template <Literal name, HandleComparison compare>
class HandleOpMI final : public NativeMethodInfo {
 public:
  HandleOpMI()
      : NativeMethodInfo({.name = name.text, .isFirstArgDispatch = false},
                         {.inputs = {{"A", "any"}, {"B", "any"}}, .outputs = {{"TF", "logical"}}}) {
  }

 private:
  void run(MethodCall const& call) override { call.setResult(compare(call.prhs[0], call.prhs[1])); }
};

using HandleEqMI = HandleOpMI<"eq", kHandleEq>;
using HandleNeMI = HandleOpMI<"ne", kHandleNe>;
using HandleLtMI = HandleOpMI<"lt", kHandleLt>;
using HandleGtMI = HandleOpMI<"gt", kHandleGt>;
using HandleLeMI = HandleOpMI<"le", kHandleLe>;
using HandleGeMI = HandleOpMI<"ge", kHandleGe>;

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
