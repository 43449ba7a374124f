/*
 * Turns the argument list of findobj into an expression tree in one pass from left to right. Name
 * and value arguments gather in `pending_` until something forces a flush; the flushed pairs and
 * the other conditions become `terms_`, joined by "and". An "-or" or "-xor" closes the current
 * conjunction and stores it as an alternative, and `finish` folds the alternatives together from
 * the last to the first. Groups and negated items go to a nested parser, which shares the depth
 * and inherits the pending modifiers.
 */
#include <string>
#include <utility>
#include <vector>

#include <zelo/builtin/handle/findobj/conditions.hpp>
#include <zelo/builtin/handle/findobj/query_parser.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/tolerate.hpp>

namespace zelo {
namespace {

using Arguments = std::span<qvArray const* const>;

/// How deep groups and negated sub-queries may lie in each other.
constexpr int kMaxNesting = 500;

// The order matters twice: the value is the index into kOptionWords, and checkPrecedence treats
// everything up to Not as an operator that may not follow a modifier.
enum class FindOption {
  Depth,
  And,
  Or,
  Xor,
  Not,
  Regexp,
  NoCase,
  Function,
  Class,
  Property,
  Method,
  Event,
  Isa,
  None,
};

/// In the order of FindOption.
constexpr char const* kOptionWords[] = {"-depth",  "-and",    "-or",       "-xor",   "-not",
                                        "-regexp", "-nocase", "-function", "-class", "-property",
                                        "-method", "-event",  "-isa"};

FindOption classifyFindOption(qvArray const* argument) {
  // Text that does not begin with a dash, empty text and other types are no options; they start a
  // pair or a group.
  if (classOfArgument(argument) != kQvChar || qvIsEmpty(argument) ||
      *qvGetData<qvChar>(argument) != u'-') {
    return FindOption::None;
  }
  std::string const text = qvArrayToStdString(argument);
  for (std::size_t i = 0; i < std::size(kOptionWords); ++i) {
    // Whole words are compared, so "-NOT" is found, but "-no" ends in the error below.
    if (compareTextNoCase(text.c_str(), kOptionWords[i]) == 0) return static_cast<FindOption>(i);
  }
  raiseMessageError("VELKOR:findobj:InvalidOption", Message::ERR_ZELO_FINDOBJ_INVALID_OPTION, text);
}

/// What is raised when an option word lacks its operand, or has the wrong kind.
struct OperandError {
  [[noreturn]] void raise() const { raiseMessageError(id, message); }

  char const* id;
  Message message;
};

constexpr OperandError kDepthMustBeNumber{"VELKOR:findobj:DepthMustBeNumber",
                                          Message::ERR_ZELO_FINDOBJ_OPERATOR_DEPTH_MUST_BE_NUMBER};
constexpr OperandError kFunctionRequired{"VELKOR:findobj:FunctionHandle",
                                         Message::ERR_ZELO_FINDOBJ_FUNCTION_HANDLE};
constexpr OperandError kClassNeeded{"VELKOR:findobj:ClassNeeded",
                                    Message::ERR_ZELO_FINDOBJ_CLASS_NEEDED};
constexpr OperandError kInvalidClass{"VELKOR:findobj:InvalidClass",
                                     Message::ERR_ZELO_FINDOBJ_INVALID_CLASS};
constexpr OperandError kPropertyRequired{"VELKOR:findobj:PropertyRequired",
                                         Message::ERR_ZELO_FINDOBJ_PROPERTY_REQUIRED};
constexpr OperandError kMethodRequired{"VELKOR:findobj:MethodRequired",
                                       Message::ERR_ZELO_FINDOBJ_METHOD_REQUIRED};
constexpr OperandError kEventRequired{"VELKOR:findobj:EventRequired",
                                      Message::ERR_ZELO_FINDOBJ_EVENT_REQUIRED};
constexpr OperandError kIncompletePair{"VELKOR:findobj:IncompletePVPair",
                                       Message::ERR_ZELO_FINDOBJ_INCOMPLETE_PVPAIR};

/// A class that is not loaded has no objects to find, so it is no error and is not loaded for this.
ZELInterfacePtr findMetaClass(ZELNameID const& name) {
  return tolerateErrors<std::exception>(
      [&]() -> ZELInterfacePtr { return lookupClassInterfaceByName(name, /*load=*/false); });
}

/// Reads the whole query, a group, or the operand of "-not".
class FindQueryParser {
 public:
  // `depth` is kept by reference and written during parsing, so it must outlive the parser.
  FindQueryParser(Arguments arguments, ZELClient const* caller, double& depth)
      : unread_(arguments), caller_(caller), depth_(depth) {}

  /// With `singleItem` it stops after one item, unless that is "-or" or "-xor".
  FindExpressionPtr parse(bool singleItem = false) {
    while (!unread_.empty()) {
      parseItem();
      // An "-or" straight after "-not" does not complete an item, so reading goes on, and from
      // then on to the end of the arguments.
      if (singleItem && previous_ != FindOption::Or && previous_ != FindOption::Xor) break;
      singleItem = false;
    }
    return finish();
  }

 private:
  /// The left operand of an "-or" or "-xor".
  struct Alternative {
    FindExpressionPtr left;
    FindOption option;
  };

  // A nested parser copies the modifiers but shares `depth_`, so a "-depth" inside a group sets
  // the depth of the whole query.
  FindQueryParser(Arguments arguments, FindQueryParser const& parent)
      : unread_(arguments),
        caller_(parent.caller_),
        depth_(parent.depth_),
        nesting_(parent.nesting_ + 1),
        regexp_(parent.regexp_),
        nocase_(parent.nocase_) {
    // The outermost parser is level 0, so 500 nested levels pass and the 501st raises.
    if (nesting_ > kMaxNesting) {
      raiseMessageError("VELKOR:findobj:SyntaxErr", Message::ERR_ZELO_FINDOBJ_SYNTAX_ERROR);
    }
  }

  void parseItem();
  void checkPrecedence(FindOption option) const;
  void parsePairsOrGroup(qvArray const* first);
  FindExpressionPtr parseNegation();
  FindExpressionPtr parseFunction();
  double takeDepth();
  ZELInterfacePtr takeClass();
  ZELNameID takeName(OperandError const& error);
  qvArray const* take(OperandError const& error);
  // `unread_` must not be empty, as subspan(1) needs an element to drop. The exchange yields the
  // old span, whose front is the argument taken.
  qvArray const* take() { return std::exchange(unread_, unread_.subspan(1)).front(); }

  FindExpressionPtr makePairExpression(PropValuePairPtr pair) const;
  void flushPairs();
  void combineAnd(FindExpressionPtr term);
  void addTerm(FindExpressionPtr term);
  FindExpressionPtr takeConjunction();
  void beginAlternative(FindOption option);
  FindExpressionPtr finish();

  Arguments unread_;
  ZELClient const* caller_;
  double& depth_;
  int nesting_ = 0;
  bool regexp_ = false;
  bool nocase_ = false;
  FindOption previous_ = FindOption::None;

  /// Pair arguments that stand in a row, which are parsed together.
  std::vector<qvArray const*> pending_;
  /// The conjunction that is being read.
  std::vector<FindExpressionPtr> terms_;
  std::vector<Alternative> alternatives_;
};

void FindQueryParser::parseItem() {
  qvArray const* const argument = take();
  FindOption const option = classifyFindOption(argument);
  // Must come before `previous_` is overwritten, since it looks at the option before this one.
  checkPrecedence(option);
  previous_ = option;

  switch (option) {
    case FindOption::Depth:
      // Does not flush, so pairs on both sides of "-depth" are still parsed as one run.
      depth_ = takeDepth();
      return;
    case FindOption::And:
      // Neighbouring terms are joined by "and" anyway, so the word merely ends the run of pairs.
      return flushPairs();
    case FindOption::Or:
    case FindOption::Xor:
      return beginAlternative(option);
    case FindOption::Not:
      return combineAnd(parseNegation());
    case FindOption::Regexp:
    case FindOption::NoCase:
      // Pairs read so far must become leaves before the flag changes: in "A", 1, "-regexp", "B",
      // "x" the pair of A is still compared plainly.
      flushPairs();
      (option == FindOption::Regexp ? regexp_ : nocase_) = true;
      return;
    case FindOption::Function:
      return combineAnd(parseFunction());
    case FindOption::Class:
      return combineAnd(std::make_unique<ClassExpression>(takeClass()));
    case FindOption::Isa:
      return combineAnd(std::make_unique<IsaExpression>(takeClass()));
    case FindOption::Property:
      return combineAnd(std::make_unique<PropertyExpression>(takeName(kPropertyRequired)));
    case FindOption::Method:
      return combineAnd(std::make_unique<MethodExpression>(takeName(kMethodRequired)));
    case FindOption::Event:
      return combineAnd(std::make_unique<EventExpression>(takeName(kEventRequired)));
    case FindOption::None:
      return parsePairsOrGroup(argument);
  }
}

void FindQueryParser::checkPrecedence(FindOption option) const {
  bool const afterModifier = previous_ == FindOption::Regexp || previous_ == FindOption::NoCase;
  // Refuses "-depth", "-and", "-or", "-xor" and "-not" right after a modifier. The message names
  // the modifier, not the refused word.
  if (afterModifier && option <= FindOption::Not) {
    raiseMessageError("VELKOR:class:FindOperatorPrecedence",
                      Message::ERR_ZELO_FINDOBJ_OPERATOR_PRECEDENCE,
                      kOptionWords[static_cast<int>(previous_)]);
  }
}

void FindQueryParser::parsePairsOrGroup(qvArray const* first) {
  // A cell followed by another cell is a list of names with its values; a cell on its own is a
  // group. Two groups in a row therefore need something between them, such as "-and".
  bool const cellFollows = !unread_.empty() && classOfArgument(unread_.front()) == kQvCell;
  if (classOfArgument(first) == kQvCell && !cellFollows) {
    Arguments const group(qvGetData<qvArray const*>(first), qvGetNumberOfElements(first));
    combineAnd(FindQueryParser(group, *this).parse());
  } else {
    pending_.push_back(first);
    // A struct carries its own values; anything else needs a second argument. That one is taken
    // unclassified, so a value may be text such as "-or".
    if (classOfArgument(first) != kQvStruct) pending_.push_back(take(kIncompletePair));
  }

  // A modifier lasts for one pair argument or one group. The flush has to come first, because
  // makePairExpression reads the flags.
  if (regexp_ || nocase_) {
    flushPairs();
    regexp_ = nocase_ = false;
  }
}

FindExpressionPtr FindQueryParser::parseNegation() {
  // Starts at one for the "-not" that parseItem has taken. Counting the rest in a loop keeps a
  // long run of them from using up nesting levels.
  std::size_t negations = 1;
  for (; !unread_.empty() && classifyFindOption(unread_.front()) == FindOption::Not; take()) {
    ++negations;
  }
  FindQueryParser operand(unread_, *this);
  FindExpressionPtr expression = operand.parse(/*singleItem=*/true);
  // The nested parser advanced its own span; without taking it back, the operand would be read a
  // second time.
  unread_ = operand.unread_;

  while (negations-- > 0) expression = std::make_unique<NotExpression>(std::move(expression));
  return expression;
}

FindExpressionPtr FindQueryParser::parseFunction() {
  qvArray const* const first = take(kFunctionRequired);
  // Text in first place names a property whose value the function gets; otherwise the first
  // argument must be the function itself, and it gets the object.
  bool const ofProperty = classOfArgument(first) == kQvChar;
  qvArray const* const function = ofProperty ? take(kFunctionRequired) : first;
  if (classOfArgument(function) != kQvFunctionHandle) kFunctionRequired.raise();

  if (!ofProperty) return std::make_unique<FunctionHandleExpression>(function);
  return std::make_unique<FunctionValueExpression>(function, qvArrayToStdString(first).c_str(),
                                                   caller_);
}

double FindQueryParser::takeDepth() {
  qvArray const* const depth = take(kDepthMustBeNumber);
  if (!depth || !qvIsNumeric(depth) || !qvIsScalar(depth)) kDepthMustBeNumber.raise();
  return qvGetScalar(depth);
}

ZELInterfacePtr FindQueryParser::takeClass() {
  qvArray const* const operand = take(kClassNeeded);
  // Accepts exactly one metaclass object; an array of several falls through and raises, as it is
  // not text.
  if (objectElements(operand).size() == 1 && qvIsA(operand, metaClassClassID().c_str())) {
    return omGetArrayElement(operand, 0);
  }
  if (classOfArgument(operand) != kQvChar) kInvalidClass.raise();
  // Null if the class is not found, which gives a condition that no object meets.
  return findMetaClass(qvArrayToStdString(operand).c_str());
}

ZELNameID FindQueryParser::takeName(OperandError const& error) {
  qvArray const* const name = take(error);
  if (classOfArgument(name) != kQvChar) error.raise();
  return qvArrayToStdString(name).c_str();
}

qvArray const* FindQueryParser::take(OperandError const& error) {
  if (unread_.empty()) error.raise();
  return take();
}

FindExpressionPtr FindQueryParser::makePairExpression(PropValuePairPtr pair) const {
  // If both modifiers are set, "-regexp" wins.
  if (regexp_) return std::make_unique<RegexpExpression>(std::move(pair), caller_);
  if (nocase_) return std::make_unique<NoCaseExpression>(std::move(pair), caller_);
  return std::make_unique<LeafExpression>(std::move(pair), caller_);
}

void FindQueryParser::flushPairs() {
  FindExpressionPtr pairs;
  // The leaves take the modifiers in force now, and all pairs of the run become one term. A struct
  // without fields yields no pair, and addTerm drops the null.
  for (PropValuePairPtr& pair : parsePropValuePairs(pending_, 1, /*checkValueRows=*/false)) {
    FindExpressionPtr leaf = makePairExpression(std::move(pair));
    pairs = pairs ? std::make_unique<AndExpression>(std::move(pairs), std::move(leaf))
                  : std::move(leaf);
  }
  pending_.clear();
  addTerm(std::move(pairs));
}

void FindQueryParser::combineAnd(FindExpressionPtr term) {
  // Earlier pairs go in first, so terms keep the order of the arguments.
  flushPairs();
  addTerm(std::move(term));
}

void FindQueryParser::addTerm(FindExpressionPtr term) {
  if (!term) return;
  // What was read so far may be a group that ends in an open "-or" or "-xor": that takes the term
  // as its right operand. Once it is joined to anything, the whole is complete.
  if (terms_.size() == 1 && terms_.front()->needsOperand()) {
    return terms_.front()->addOperand(std::move(term));
  }
  terms_.push_back(std::move(term));
}

/// Null if it has no term.
FindExpressionPtr FindQueryParser::takeConjunction() {
  flushPairs();
  FindExpressionPtr conjunction;
  // Works from the back so that the chain leans to the right: terms a, b, c become and(a, and(b,
  // c)), which TreeExpression evaluates in a loop.
  for (; !terms_.empty(); terms_.pop_back()) {
    FindExpressionPtr& term = terms_.back();
    if (conjunction)
      term = std::make_unique<AndExpression>(std::move(term), std::move(conjunction));
    conjunction = std::move(term);
  }
  return conjunction;
}

void FindQueryParser::beginAlternative(FindOption option) {
  alternatives_.push_back({takeConjunction(), option});
  // A modifier that has met no pair yet does not cross the operator: after "-regexp", "-class", c,
  // "-or" the next pair is compared plainly.
  regexp_ = nocase_ = false;
}

FindExpressionPtr FindQueryParser::finish() {
  // Has to be read before takeConjunction, whose flush empties `pending_`.
  bool const endsInPairs = !pending_.empty();
  FindExpressionPtr query = takeConjunction();
  // With nothing to read, as in an empty query or after a closing "-or", this side accepts every
  // object. Pairs that yielded no leaf leave it null instead, so that an operator can still
  // receive its operand later.
  if (!query && !endsInPairs) query = std::make_unique<TrivialAcceptExpression>();

  // Folding from the last gives "-or" and "-xor" equal rank, grouped to the right: a -or b -xor c
  // becomes or(a, xor(b, c)).
  for (; !alternatives_.empty(); alternatives_.pop_back()) {
    auto& [left, option] = alternatives_.back();
    // An operator with nothing on its left is dropped, and its right side stands alone.
    if (!left) {
      if (!query) query = std::make_unique<TrivialAcceptExpression>();
    } else if (option == FindOption::Or) {
      query = std::make_unique<OrExpression>(std::move(left), std::move(query));
    } else {
      query = std::make_unique<XorExpression>(std::move(left), std::move(query));
    }
  }
  return query;
}

}  // namespace

FindQuery parseFindQuery(Arguments arguments, ZELClient const* caller) {
  FindQuery query;
  // The parser writes `query.depth` through its reference; without a "-depth" the infinite default
  // stays.
  query.expression = FindQueryParser(arguments, caller, query.depth).parse();
  return query;
}

}  // namespace zelo
