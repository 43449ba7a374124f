#pragma once

// A query as a tree, and the nodes that combine others.
//
// A query can be as long as its user likes, so no chain of operators may cost stack. Chains lean to
// the right, and an operator never has to look at its right operand's answer but to pass it on or
// negate it. So the right spine of a tree is evaluated, and deleted, in a loop; only groups
// recurse.

#include <memory>

#include <boost/core/noncopyable.hpp>

#include <zelo/core/interface.hpp>

namespace zelo {

class FindExpression;
using FindExpressionPtr = std::unique_ptr<FindExpression>;

class FindExpression : public HostAllocated, boost::noncopyable {
 public:
  virtual ~FindExpression() = default;
  /// Whether `object` matches. This can run code of the language, which may delete the object.
  virtual bool accept(ZELInterfacePtr const& object) = 0;
  /// Whether the node was made without its right operand, which the query's next part is then.
  virtual bool needsOperand() const { return false; }
  /// Gives the node its right operand. Raises VELKOR:findobj:SyntaxErr for a node that takes none.
  virtual void addOperand(FindExpressionPtr operand);
};

/// The query that asks for nothing.
struct TrivialAcceptExpression final : FindExpression {
  bool accept(ZELInterfacePtr const&) override { return true; }
};

/// An operator. Its last operand is null if that part of the query yielded no node; an "and" is
/// never made without one.
class TreeExpression : public FindExpression {
 public:
  ~TreeExpression() override;
  bool accept(ZELInterfacePtr const& object) final;

 protected:
  /// What the answer is, before the last operand has been asked.
  enum class Verdict { Yes, No, Operand, NegatedOperand };

  explicit TreeExpression(FindExpressionPtr operand);

  bool hasOperand() const { return operand_ != nullptr; }
  FindExpression* operand() const { return operand_.get(); }
  void setOperand(FindExpressionPtr operand);

 private:
  virtual Verdict decide(ZELInterfacePtr const& object) = 0;

  FindExpressionPtr operand_;
  /// The operand again, if it is an operator.
  TreeExpression* next_;
};

class NotExpression final : public TreeExpression {
 public:
  explicit NotExpression(FindExpressionPtr operand) : TreeExpression(std::move(operand)) {}

 private:
  Verdict decide(ZELInterfacePtr const&) override { return Verdict::NegatedOperand; }
};

/// An operator with two operands, whose verdict follows from the answer of the left one.
class BinaryExpression : public TreeExpression {
 protected:
  BinaryExpression(FindExpressionPtr left, FindExpressionPtr right, Verdict ifLeft, Verdict ifNot)
      : TreeExpression(std::move(right)), left_(std::move(left)), ifLeft_(ifLeft), ifNot_(ifNot) {}

 public:
  bool needsOperand() const final { return !hasOperand(); }
  void addOperand(FindExpressionPtr operand) final;

 private:
  Verdict decide(ZELInterfacePtr const& object) final {
    return left_->accept(object) ? ifLeft_ : ifNot_;
  }

  FindExpressionPtr left_;
  Verdict ifLeft_;
  Verdict ifNot_;
};

struct AndExpression final : BinaryExpression {
  AndExpression(FindExpressionPtr left, FindExpressionPtr right)
      : BinaryExpression(std::move(left), std::move(right), Verdict::Operand, Verdict::No) {}
};

struct OrExpression final : BinaryExpression {
  OrExpression(FindExpressionPtr left, FindExpressionPtr right)
      : BinaryExpression(std::move(left), std::move(right), Verdict::Yes, Verdict::Operand) {}
};

struct XorExpression final : BinaryExpression {
  XorExpression(FindExpressionPtr left, FindExpressionPtr right)
      : BinaryExpression(std::move(left), std::move(right), Verdict::NegatedOperand,
                         Verdict::Operand) {}
};

}  // namespace zelo
