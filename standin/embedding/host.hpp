// A small host that starts zelo and drives it, as a host's language would.
//
// It has no interpreter. Classes and functions are real files (extension .vk) on a real search
// path, but they hold only declarations; what a function does is a C++ callable (body.hpp) that is
// bound to its name.
//
// A class file has one line for each declaration, and "#" starts a line of comment:
//
//     class Circle [Sealed, InferiorClasses={?Square}] < Shape & handle
//     property Radius [SetAccess=private, SetObservable] = 1
//     property Name : string                     a data type, by its name in the type repository
//     event Resized [NotifyAccess='protected']
//     enum Red(1, 0, 0) [Hidden]                 needs the class attribute Enumeration
//     method obj = Circle(radius, name)          the constructor
//     super Shape(name, 'round')                 what it passes to a superclass's constructor
//     method [w, h] = extent(obj, varargin) [Access=protected]
//     method value = get.Radius(obj)             accessors come after their property
//     method obj = set.Radius(obj, value)        a handle class's needs no output
//     declare a = area(obj) [Abstract]           signature only: abstract, or in the class folder
//
// The class is named as its file is, without its packages. An attribute without a value is true.
// An argument may have a type ("n : int32 scalar"). A function file is one line,
// "function out = name(in)". A malformed file raises "standin:parseError".
//
// Expressions are true, false, numbers, NaN, Inf, 'text', [1 2; 3 4], {a, b}, ?Class, @name, calls
// ("Point(1, 2)", "geo.origin") and members ("Color.Red", "Point(1, 2).X").
//
// Bodies are bound by full name: "geo.Circle.area", "geo.Circle.set.Radius", "geo.Circle.Circle".
// A function that has none does nothing. An output that its body does not return, and that is named
// like an input, is that input as the body left it:
//
//     host.bind("Point.set.X", [](Value& obj, Value x) { obj.set("X", 2 * x.scalar()); });
//
// Every class has a constructor, declared or not. It makes the object, runs the constructor of each
// superclass in order (without arguments unless a "super" line gives some; "varargin" there passes
// on the rest), and then its body, which gets the object before the inputs. With the line
// "super manual" the body calls the superclass constructors itself.
//
//     host.bind("Point.Point", [](Value& obj, Value x) { obj.set("X", x); });

#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include <standin/embedding/body.hpp>
#include <standin/embedding/folder.hpp>
#include <standin/embedding/value.hpp>
#include <standin/qv/control.hpp>

namespace standin {

/// The names under which the host offers zelo's built-in functions, in the order of its table.
inline constexpr char const* kGatewayNames[] = {
    "_constructedObject",      // 0
    "_superclassMethod",       // 1
    "_metaclassFromName",      // 2
    "metaclass",               // 3
    "_constructSuperclass",    // 4
    "_constructSuperclassOf",  // 5
    "_finishConstruction",     // 6
    "isobject",                // 7
    "properties",              // 8
    "events",                  // 9
    "superclasses",            // 10
    "enumeration",             // 11
    "class",                   // 12
    "superiorto",              // 13
    "inferiorto",              // 14
    "isa",                     // 15
    "isfloat",                 // 16
    "isinteger",               // 17
    "isnumeric",               // 18
    "methods",                 // 19
    "instances",               // 20
    "import",                  // 21
};

/// One session of the host; there is one at a time. The first starts zelo, which then runs for the
/// rest of the process. Each has a temporary folder on the path and captures the console and the
/// warnings. At its end it unbinds every body, clears the classes that have no objects left, and
/// restores path, features and console.
///
/// Among the arguments of a call, a Values stands for its elements.
class Host {
 public:
  Host();
  Host(Host const&) = delete;
  Host& operator=(Host const&) = delete;
  ~Host();

  // Files

  /// The temporary folder, in which the next three work.
  Folder const& folder() const;
  void writeClass(std::string const& name, std::string const& text);
  void writeFunction(std::string const& name, Body body);
  void removeFile(std::string const& name);

  /// Gives the function of that full name its body, before or after its file is written.
  void bind(std::string const& name, Body body);

  /// Gives an expression of class files a meaning of its own, by its whole text.
  void bindExpression(std::string const& text, Body body);

  /// Loads a file (Folder::file) as a first call of it would, whatever its name resolves to.
  void loadFile(std::string const& file);

  // The search path

  enum class Position { First, Last };

  /// A further temporary folder, not yet on the path.
  Folder makeFolder(std::string const& name);
  void addPath(Folder const& folder, Position position = Position::First);
  void removePath(Folder const& folder);
  /// A host starts without a current folder.
  void setCurrentFolder(Folder const& folder);
  /// Takes notice of files and folders that were changed behind the host's back.
  void rehash();

  /// The language's "clear classes".
  void clearClasses();

  // Calls

  /// `name(arguments...)` as a statement: no output is asked for, but one that comes is returned.
  /// `name` is a function, method, constructor, or dotted static method or package function.
  template <class... Arguments>
  Value call(std::string const& name, Arguments const&... arguments) {
    return run(name, list(arguments...), 0);
  }

  /// `x = name(arguments...)`: asks for one output.
  template <class... Arguments>
  Value value(std::string const& name, Arguments const&... arguments) {
    return run(name, list(arguments...), 1);
  }

  /// `[a, b, ...] = name(arguments...)`: `nargout` outputs, of which some may have no value.
  template <class... Arguments>
  Values values(int nargout, std::string const& name, Arguments const&... arguments) {
    return runForMany(name, list(arguments...), nargout);
  }

  /// `method@superclass(arguments...)`, from the body of a method of that name.
  template <class... Arguments>
  Value callSuper(std::string const& superclass, std::string const& method,
                  Arguments const&... arguments) {
    return value(kGatewayNames[1], method, superclass).invoke(vectorOf(arguments...));
  }

  /// `object = object@superclass(arguments...)`, from the body of a "super manual" constructor.
  template <class... Arguments>
  void constructSuper(Value& object, std::string const& superclass, Arguments const&... arguments) {
    Value result = value(kGatewayNames[4], object, superclass, arguments...);
    if (result.hasValue()) object = std::move(result);
  }

  /// The value of an expression, such as "Color.Red", "?Point" or "{1, 'two'}".
  Value evaluate(std::string const& expression);

  /// Runs `action` as code of that class, which may be a native one, and so with its access.
  void runAs(std::string const& className, std::function<void()> const& action);

  /// An anonymous function. It has the access of the code that makes it.
  Value function(Body body);

  /// `@name`, which passes `captured` before the arguments of each call. It can be saved.
  Value handleTo(std::string const& name, Values captured = {});

  // The console

  /// What was printed since the last call.
  std::string takeOutput();
  /// The warnings since the last call, in order; or just their identifiers.
  std::vector<Warning> takeWarnings();
  std::vector<std::string> takeWarningIds();
  /// What the language prints for a statement `variable` without a semicolon.
  std::string display(Value const& value, std::string const& variable = "ans");

  /// Sets a feature switch for the life of this host.
  void setFeature(std::string const& name, int value);
  /// Calls the built-in function of a feature switch, such as "zelocount", for one output.
  Value queryFeature(std::string const& name, Values const& arguments = {});

  // Observers

  /// Told of each file as it is loaded.
  std::function<void(std::string const& file)> onLoad;
  /// Told of each expression that zelo has evaluated, with the name of the function that is its
  /// context (empty for none).
  std::function<void(std::string const& text, std::string const& context)> onEvaluate;

 private:
  struct Session;

  static void append(Values& list, Value const& value) { list.push_back(value); }
  static void append(Values& list, Values const& values) {
    list.insert(list.end(), values.begin(), values.end());
  }

  template <class... Arguments>
  static Values vectorOf(Arguments const&... arguments) {
    Values result;
    result.reserve(sizeof...(arguments));
    (append(result, arguments), ...);
    return result;
  }

  /// Without a list of Values to splice in, the arguments need no vector of their own; a list
  /// that is all the arguments is passed as it stands, as a host passes its variables.
  template <class... Arguments>
  static auto list(Arguments const&... arguments) {
    if constexpr (sizeof...(arguments) == 1 && (std::is_same_v<Arguments, Values> && ...)) {
      return std::span<Value const>(arguments...);
    } else if constexpr ((std::is_same_v<Arguments, Values> || ...)) {
      return vectorOf(arguments...);
    } else {
      return std::array<Value, sizeof...(arguments)>{{arguments...}};
    }
  }

  static Value run(std::string const& name, std::span<Value const> arguments, int nargout);
  static Values runForMany(std::string const& name, std::span<Value const> arguments, int nargout);

  std::unique_ptr<Session> session_;
};

}  // namespace standin
