/*
 * Evaluates expressions directly from their text, without building a tree. Evaluator tries one
 * form after another: a bound body, literals, cells and matrices, metaclasses and function
 * handles, and at last a dotted chain. Lists and matrices are split, and each part goes to a
 * nested Evaluator one level deeper, with the same variables. Evaluators and steps hold views and
 * references, so the text and the variables must outlive the evaluation.
 */
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include <standin/drosk/handle_value.hpp>
#include <standin/embedding/language/bodies.hpp>
#include <standin/embedding/language/calls.hpp>
#include <standin/embedding/language/expression.hpp>
#include <standin/embedding/language/text.hpp>

namespace standin {
namespace {

// Bounds the recursion, so that very deep nesting raises an error before it can exhaust the stack.
constexpr int kMaxNesting = 100;

[[noreturn]] void raiseBadExpression(std::string_view text) {
  raiseError("standin:badExpression", "Cannot evaluate \"" + std::string(text) + "\".");
}

std::optional<double> readNumber(std::string_view text) {
  double number = 0;
  auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The number must take up the whole text: "2.5" is one, "2x" is not. from_chars accepts a
  // leading minus but no plus.
  return error == std::errc() && end == text.data() + text.size() ? std::optional(number)
                                                                  : std::nullopt;
}

/// Within the quotes, two quotes stand for one.
Value readQuoted(std::string_view text) {
  if (text.size() < 2 || !text.ends_with('\'')) raiseBadExpression(text);
  std::string_view const quoted = inside(text);
  std::string result;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    // At the first quote of a pair, i moves on to the second, which is then appended: 'it''s'
    // gives it's. A quote without a partner raises.
    if (quoted[i] == '\'' && (++i == quoted.size() || quoted[i] != '\'')) raiseBadExpression(text);
    result += quoted[i];
  }
  return result;
}

/// One link of "a.b(c).d".
struct Step {
  explicit Step(std::string_view text) {
    std::size_t const open = text.find('(');
    name = trim(text.substr(0, open));
    if (open != kNotFound) arguments = text.substr(open);
    if (!isName(name) || (arguments && !isEnclosed(*arguments, '(', ')'))) raiseBadExpression(text);
    if (arguments) arguments = inside(*arguments);
  }

  std::string name;
  std::optional<std::string_view> arguments;
};

class Evaluator {
 public:
  explicit Evaluator(Variables const& variables, int depth = 0)
      : variables_(variables), depth_(depth) {}

  Value value(std::string_view text) const {
    // Bodies come before every other form and are found by the exact text, so one can stand for an
    // expression that could not be read otherwise.
    if (Body const* body = expressionBodies().find(std::string(text))) {
      Call call{1, {}, {}};
      (*body)(call);
      return call.outputs.empty() ? Value() : std::move(call.outputs.front());
    }
    if (text.empty() || depth_ > kMaxNesting) raiseBadExpression(text);
    if (text == "true" || text == "false") return text == "true";
    if (auto const number = readNumber(text)) return *number;
    if (text.starts_with('\'')) return readQuoted(text);
    if (isEnclosed(text, '{', '}')) return Value::cell(list(inside(text)));
    if (isEnclosed(text, '[', ']')) return matrix(inside(text));
    // substr(1) is in range because an empty text was refused above.
    if (std::string const name(text.substr(1)); isName(name)) {
      if (text[0] == '?') return callByName("_metaclassFromName", Values{name});
      if (text[0] == '@')
        return Value::adopt(makeNamedHandle(*Mdispatcher::pDMain, name.c_str(), {}));
    }
    return chain(text);
  }

  Values list(std::string_view text) const {
    Values values;
    for (std::string_view const item : split(text, ",")) {
      // A declared varargin spreads into all inputs from its place on: for parameters (a,
      // varargin) and three inputs, the last two. With fewer inputs than its place, min makes the
      // span empty.
      if (auto const place = parameter(item); place && item == "varargin") {
        auto const rest = variables_.inputs.subspan(std::min(*place, variables_.inputs.size()));
        values.insert(values.end(), rest.begin(), rest.end());
      } else {
        values.push_back(nested().value(item));
      }
    }
    return values;
  }

 private:
  Evaluator nested() const { return Evaluator(variables_, depth_ + 1); }

  std::optional<std::size_t> parameter(std::string_view name) const {
    for (std::size_t i = 0; i < variables_.parameters.size(); ++i) {
      if (variables_.parameters[i].name == name) return i;
    }
    return std::nullopt;
  }

  static Value join(char const* function, Values parts) {
    // "[]" gives an empty array, and a single part is passed through without a call, so "[5]" is
    // just 5.
    if (parts.empty()) return Value::empty();
    return parts.size() == 1 ? std::move(parts.front()) : callByName(function, parts);
  }

  Value matrix(std::string_view text) const {
    Values rows;
    for (std::string_view const row : split(text, ";")) {
      Values elements;
      for (std::string_view const element : split(row, ", ")) {
        // A comma with a blank behind it leaves an empty piece between the two, which is no
        // element.
        if (!element.empty()) elements.push_back(nested().value(element));
      }
      rows.push_back(join("horzcat", std::move(elements)));
    }
    return join("vertcat", std::move(rows));
  }

  Value chain(std::string_view text) const {
    std::vector<Step> steps;
    for (std::string_view const link : split(text, ".")) steps.emplace_back(link);
    auto step = steps.cbegin();
    Value result = head(step, steps.cend());
    for (; step != steps.cend(); ++step) {
      if (step->arguments) {
        Values arguments = list(*step->arguments);
        // The value so far becomes the first argument: "a.b(c)" calls b with a and c. Without
        // parentheses, the link is read as a property.
        arguments.insert(arguments.begin(), result);
        result = callByName(step->name, arguments);
      } else {
        result = result.get(step->name);
      }
    }
    return result;
  }

  /// Evaluates the steps that make the first value: a parameter, a class whose member follows, or
  /// a call of a dotted name. Moves `step` behind them.
  Value head(std::vector<Step>::const_iterator& step, std::vector<Step>::const_iterator end) const {
    // A parameter goes before a class or function of the same name, but not when parentheses
    // follow: those make a call.
    if (auto const place = parameter(step->name); place && !step->arguments) {
      if (*place >= variables_.inputs.size()) qvErrMsg(kQvTooFewInputs);
      ++step;
      return variables_.inputs[*place];
    }
    for (std::string name = step->name;; name += '.' + step->name) {
      std::optional<std::string_view> const arguments = step++->arguments;
      if (arguments || step == end) return callByName(name, list(arguments.value_or("")));
      // In "p.f(x)" the name grows to "p.f" and is called. In "p.C.k", "p" and then "p.C" are
      // tried as classes, and k is left to the caller. The step is not the end here, so the loop
      // may read its name.
      if (step->arguments) continue;
      if (qvArray* const classArray = qvCreateClassArray(name.c_str())) {
        return Value::adopt(classArray);
      }
    }
  }

  Variables const& variables_;
  int depth_;
};

}  // namespace

Value evaluateExpression(std::string_view text) {
  text = trim(text);
  // The temporary Variables lives until the full expression ends, as the Evaluator's reference to
  // it requires.
  return text.empty() ? Value() : Evaluator({}).value(text);
}

Values evaluateList(std::string_view text, Variables const& variables) {
  return Evaluator(variables).list(text);
}

}  // namespace standin
