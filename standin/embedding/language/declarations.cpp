/*
 * Reads the text of a class or function file, line by line, into plain declarations. Lines skips
 * what says nothing and splits the rest into keyword and remainder; Parser chooses by the keyword
 * how to read the remainder. Expressions, such as defaults and arguments, are not evaluated but
 * kept as text. The first problem raises an error, so a caller gets a result only for a file that
 * was read to its end. A Parser reads one file once, because its result is moved out.
 */
#include <algorithm>
#include <filesystem>
#include <utility>

#include <standin/embedding/language/declarations.hpp>
#include <standin/embedding/language/text.hpp>
#include <standin/embedding/value.hpp>

namespace standin {
namespace {

/// The lines of a file that say something, each as its first word and the rest.
class Lines {
 public:
  // Holds only a view, as do keyword and rest, so the text must outlive them all.
  explicit Lines(std::string_view text) : unread_(text) {}

  bool next() {
    while (!unread_.empty()) {
      std::string_view const raw = unread_.substr(0, unread_.find('\n'));
      // A last line without a newline has nothing to drop behind it: for "ab", size + 1 is 3 but 2
      // characters are left, and min keeps to those.
      unread_.remove_prefix(std::min(raw.size() + 1, unread_.size()));
      // Blank lines and comments count too, so that errors give the line's place in the file.
      ++number;
      std::string_view const line = trim(raw);
      if (line.empty() || line.starts_with('#')) continue;
      keyword = line.substr(0, line.find_first_of(" \t"));
      rest = trim(line.substr(keyword.size()));
      return true;
    }
    return false;
  }

  int number = 0;
  std::string_view keyword;
  std::string_view rest;

 private:
  std::string_view unread_;
};

/// The trimmed texts before and after the first top-level `separator`.
struct Halves {
  // Only the first separator counts: "a = b = c" gives "a" and "b = c". Without a separator, left
  // is the whole text and right is unset, which differs from a right that is empty.
  Halves(std::string_view text, char separator) {
    std::size_t const at = findTopLevel(text, {&separator, 1});
    left = trim(text.substr(0, at));
    if (at != kNotFound) right = trim(text.substr(at + 1));
  }

  std::string_view left;
  std::optional<std::string_view> right;
};

class Parser {
 public:
  Parser(std::string_view text, std::string const& file) : lines_(text), file_(file) {}

  ClassDeclaration classFile() {
    if (!nextLine() || lines_.keyword != "class") fail("expected 'class'");
    classLine();
    while (nextLine()) {
      if (lines_.keyword == "super") {
        superLine();
      } else {
        class_.members.push_back(memberLine());
      }
    }
    // The added constructor takes no inputs and returns "obj". It comes after the declared
    // members.
    if (!hasConstructor_) {
      class_.members.push_back({MethodDeclaration{{class_.name, {}, {{"obj", ""}}}}, {}});
    }
    return std::move(class_);
  }

  Signature functionFile() {
    if (!nextLine() || lines_.keyword != "function") fail("expected 'class' or 'function'");
    Attributes attributes;
    Signature result = signature(lines_.rest, attributes);
    // The call of nextLine also moves on, so a second line that says something is refused under
    // its own number.
    if (!attributes.empty() || nextLine()) fail("a function file holds only its signature");
    return result;
  }

 private:
  [[noreturn]] void fail(std::string const& problem) const {
    raiseError("standin:parseError",
               file_ + ", line " + std::to_string(lines_.number) + ": " + problem + '.');
  }

  bool nextLine() {
    if (!lines_.next()) return false;
    // Checked before a line is taken apart, so that the searches for top-level separators work on
    // closed quotes and brackets.
    if (!isBalanced(lines_.rest)) fail("a quote or bracket is not closed");
    return true;
  }

  /// A marker with nothing on one side leaves out what it marks.
  Halves halvesOf(std::string_view text, char separator) const {
    Halves const found(text, separator);
    // "x =" fails here, while a plain "x" passes, because it has no marker at all.
    if (found.right && (found.left.empty() || found.right->empty())) {
      fail(std::string("nothing stands ") + (found.left.empty() ? "before" : "after") + " '" +
           separator + "'");
    }
    return found;
  }

  std::string name(std::string_view text) const {
    text = trim(text);
    if (!isName(text)) fail("'" + std::string(text) + "' is not a name");
    return std::string(text);
  }

  Typed typed(std::string_view text) const {
    Halves const halves = halvesOf(text, ':');
    return {name(halves.left), std::string(halves.right.value_or(""))};
  }

  std::vector<Typed> typedList(std::string_view text) const {
    std::vector<Typed> list;
    // An empty text has to give no items here, as for "f()", because name() refuses an empty one.
    for (std::string_view const item : split(text, ",")) list.push_back(typed(item));
    return list;
  }

  /// Returns the text without its attribute list.
  std::string takeAttributes(std::string_view text, Attributes& attributes) const {
    // For "x [Access=private, Hidden]" this adds Access with "private" and Hidden with "true", and
    // returns "x ". The text on both sides of the list is joined, hence a new string and not a
    // view.
    std::size_t const open = findTopLevel(text, "[");
    if (open == kNotFound) return std::string(text);
    std::size_t const close = findTopLevel(text, "]");
    if (close == kNotFound || close < open) fail("the attribute list is not closed");
    for (std::string_view const item : split(text.substr(open + 1, close - open - 1), ",")) {
      Halves const halves = halvesOf(item, '=');
      attributes.push_back({name(halves.left), std::string(halves.right.value_or("true"))});
    }
    return std::string(text.substr(0, open)).append(text.substr(close + 1));
  }

  /// "name" or "name(arguments)".
  std::pair<std::string, std::optional<std::string>> call(std::string_view text) const {
    std::size_t const open = findTopLevel(text, "(");
    // "f" gives no arguments and "f()" gives empty ones. Enumeration members keep that difference;
    // the other callers treat both alike.
    if (open == kNotFound) return {name(text), std::nullopt};
    std::string_view const list = trim(text.substr(open));
    if (!isEnclosed(list, '(', ')')) fail("unexpected text after the arguments");
    return {name(text.substr(0, open)), std::string(inside(list))};
  }

  Signature signature(std::string_view text, Attributes& attributes) const {
    Halves const halves = halvesOf(text, '=');
    // Attributes are sought only to the right of "=", so that in "[a, b] = f(x) [Hidden]" the
    // brackets around the outputs are not taken for a list of attributes.
    auto const [called, inputs] = call(takeAttributes(halves.right.value_or(text), attributes));
    std::string_view outputs = halves.right ? halves.left : "";
    if (isEnclosed(outputs, '[', ']')) outputs = inside(outputs);
    return {called, typedList(inputs.value_or("")), typedList(outputs)};
  }

  void classLine() {
    // The string must stay in a local variable, because halves holds views into it.
    std::string const line = takeAttributes(lines_.rest, class_.attributes);
    Halves const halves = halvesOf(line, '<');
    class_.name = name(halves.left);
    if (class_.name != std::filesystem::path(file_).stem().string()) {
      fail("the class is not named as its file is");
    }
    // Each superclass starts with a call without arguments. A later "super" line only fills in the
    // arguments, so the order of the superclasses stays.
    for (std::string_view const superclass : split(halves.right.value_or(""), "&")) {
      class_.superCalls.push_back({name(superclass), ""});
    }
  }

  void superLine() {
    if (lines_.rest == "manual") {
      class_.callsSuperclassesItself = true;
      return;
    }
    auto const given = call(lines_.rest);
    auto const found =
        std::find_if(class_.superCalls.begin(), class_.superCalls.end(),
                     [&](SuperCall const& each) { return each.superclass == given.first; });
    if (found == class_.superCalls.end()) fail("'" + given.first + "' is not a superclass");
    found->arguments = given.second.value_or("");
  }

  MemberDeclaration memberLine() {
    MemberDeclaration member;
    std::string_view const keyword = lines_.keyword;
    if (keyword == "property") {
      // Splitting at "=" first keeps a default such as "[1 2]" out of the search for attributes.
      Halves const halves = halvesOf(lines_.rest, '=');
      member.what = PropertyDeclaration{typed(takeAttributes(halves.left, member.attributes)),
                                        std::optional<std::string>(halves.right)};
    } else if (keyword == "method" || keyword == "declare") {
      MethodDeclaration method{signature(lines_.rest, member.attributes), keyword == "declare"};
      // Needs the class name, which classLine has set by now. A "declare" line of that name counts
      // as well, and no constructor is added then.
      hasConstructor_ = hasConstructor_ || method.signature.name == class_.name;
      member.what = std::move(method);
    } else if (keyword == "event") {
      member.what = EventDeclaration{name(takeAttributes(lines_.rest, member.attributes))};
    } else if (keyword == "enum") {
      auto const [called, arguments] = call(takeAttributes(lines_.rest, member.attributes));
      member.what = EnumDeclaration{called, arguments};
    } else {
      fail("'" + std::string(keyword) + "' declares nothing");
    }
    return member;
  }

  Lines lines_;
  std::string const& file_;
  ClassDeclaration class_;
  bool hasConstructor_ = false;
};

}  // namespace

// Looks no further than the first line that says something, and raises nothing.
bool declaresClass(std::string_view text) {
  Lines lines(text);
  return lines.next() && lines.keyword == "class";
}

ClassDeclaration parseClassFile(std::string_view text, std::string const& file) {
  return Parser(text, file).classFile();
}

Signature parseFunctionFile(std::string_view text, std::string const& file) {
  return Parser(text, file).functionFile();
}

}  // namespace standin
