/*
 * Evaluates, extends and deletes operator trees by following `next_` down the right spine in a
 * loop, so a long chain of operators needs no deep stack.
 */
#include <utility>

#include <zelo/builtin/handle/findobj/expression.hpp>
#include <zelo/core/messages.hpp>

namespace zelo {

void FindExpression::addOperand(FindExpressionPtr) {
  raiseMessageError("VELKOR:findobj:SyntaxErr", Message::ERR_ZELO_FINDOBJ_SYNTAX_ERROR);
}

void BinaryExpression::addOperand(FindExpressionPtr last) {
  if (needsOperand()) return setOperand(std::move(last));
  // The operand is already there, so the new one goes further down; a leaf or a "not" reached this
  // way raises the syntax error.
  operand()->addOperand(std::move(last));
}

TreeExpression::TreeExpression(FindExpressionPtr operand)
    : operand_(std::move(operand)), next_(dynamic_cast<TreeExpression*>(operand_.get())) {}

void TreeExpression::setOperand(FindExpressionPtr operand) {
  operand_ = std::move(operand);
  next_ = dynamic_cast<TreeExpression*>(operand_.get());
}

TreeExpression::~TreeExpression() {
  while (TreeExpression* const node = next_) {
    // Both links are taken out of the node before the assignment to `operand_` deletes it, so its
    // own destructor finds nothing to walk.
    next_ = std::exchange(node->next_, nullptr);
    operand_ = std::exchange(node->operand_, nullptr);
  }
}

bool TreeExpression::accept(ZELInterfacePtr const& object) {
  bool negated = false;
  for (TreeExpression* node = this;; node = node->next_) {
    Verdict const verdict = node->decide(object);
    if (verdict == Verdict::Yes) return !negated;
    // An operator that needs its missing operand says no, whichever way it needs it.
    if (verdict == Verdict::No || !node->operand_) return negated;

    // Two negations cancel out: not(not(x)) flips the flag twice and returns x's own answer.
    if (verdict == Verdict::NegatedOperand) negated = !negated;
    if (!node->next_) return node->operand_->accept(object) != negated;
  }
}

}  // namespace zelo
