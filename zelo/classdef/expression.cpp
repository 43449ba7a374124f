#include <zelo/classdef/builder.hpp>
#include <zelo/classdef/expression.hpp>
#include <zelo/core/context_guard.hpp>

namespace zelo {
namespace {

ExprToArrayFcn evaluator = nullptr;

}  // namespace

void zeloSetExprToArrayFcn(ExprToArrayFcn hook) { evaluator = hook; }

QvArrayHolder evaluateDefaultExpression(char const* text, Mfh_VELKOR_fn* context) {
  if (!evaluator || !text) return {};
  LanguageCallGuard const guard;
  return QvArrayHolder::persistent(evaluator(text, context));
}

}  // namespace zelo
