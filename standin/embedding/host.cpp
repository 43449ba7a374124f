/*
 * Runs a session of zelo with a temporary folder, a captured console and a top-level call frame,
 * and undoes its changes when the Host goes. Session holds this state, and the methods pass from
 * it to the dispatcher, the search path and the console. Declarations reach zelo as files through
 * Folder, while their C++ bodies wait in functionBodies and expressionBodies under a name, path or
 * text. Only one Host may exist, since those tables and currentHost are not part of any Session.
 */
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>

#include <standin/drosk/control.hpp>
#include <standin/drosk/handle_value.hpp>
#include <standin/embedding/host.hpp>
#include <standin/embedding/language/bodies.hpp>
#include <standin/embedding/language/calls.hpp>
#include <standin/embedding/language/expression.hpp>
#include <standin/embedding/language/functions.hpp>
#include <standin/embedding/startup.hpp>
#include <standin/sendra/control.hpp>
#include <standin/tolpa/control.hpp>
#include <standin/varn/control.hpp>
#include <zelo/host/sendra.hpp>

namespace standin {
namespace {

namespace fs = std::filesystem;

class TemporaryFolder {
 public:
  TemporaryFolder() {
    // mkdtemp replaces the XXXXXX in place, so name must be writable, and afterwards it holds the
    // path of the new folder.
    std::string name = (fs::temp_directory_path() / "zelo-XXXXXX").string();
    if (!::mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), name);
    path_ = name;
  }
  TemporaryFolder(TemporaryFolder const&) = delete;
  TemporaryFolder& operator=(TemporaryFolder const&) = delete;
  ~TemporaryFolder() {
    std::error_code ignored;
    // The error_code form does not throw, which a destructor must not do; a folder that cannot be
    // removed stays behind.
    fs::remove_all(path_, ignored);
  }

  Folder makeFolder(std::string const& name) const {
    fs::create_directories(path_ / name);
    return Folder(path_ / name);
  }

 private:
  fs::path path_;
};

/// Captures the console, which starts and ends empty and in its usual format.
class CapturedConsole {
 public:
  // captureConsole returns the former state, which the destructor puts back after dropping what is
  // left.
  CapturedConsole() : wasCaptured_(captureConsole(true)) { discard(); }
  CapturedConsole(CapturedConsole const&) = delete;
  CapturedConsole& operator=(CapturedConsole const&) = delete;
  ~CapturedConsole() {
    discard();
    setConsoleWidth(kDefaultConsoleWidth);
    setConsoleHot(false);
    setCompactFormat(false);
    captureConsole(wasCaptured_);
  }

 private:
  static void discard() {
    takeConsole();
    takeWarnings();
  }

  bool wasCaptured_;
};

}  // namespace

// The order of the members matters: path comes from dispatcher and folder from root. They are
// destroyed in reverse, so the temporary folder goes while the console is still captured.
struct Host::Session {
  Mdispatcher& dispatcher = startedDispatcher();
  tolPath path = dispatcher.get_path();
  CapturedConsole console;
  /// Without a frame, zelo would take all code for public.
  CallFrame topLevel{*dispatcher.get_top_level_function()};
  TemporaryFolder root;
  Folder folder = root.makeFolder("work");
  std::set<std::string> pathEntries;
  std::map<std::string, int> originalFeatures;
  /// Output that `display` found in the console, and left for takeOutput.
  std::string earlierOutput;
};

Host::Host() {
  if (currentHost()) throw std::logic_error("There is one Host at a time.");
  session_ = std::make_unique<Session>();
  addPath(session_->folder);
  // Set last, so that a constructor that throws leaves no pointer to a host that never came to be.
  currentHost() = this;
}

Host::~Host() {
  currentHost() = nullptr;
  // An exception that left the destructor would end the program. The first one skips the remaining
  // steps here, but the members of the session are still destroyed.
  try {
    // First, since what the bodies refer to is usually gone by now.
    expressionBodies().unbindAll();
    functionBodies().unbindAll();
    session_->dispatcher.get_top_level_function()->clear_imports();
    clearClasses();
    for (std::string const& entry : session_->pathEntries) removePathEntry(session_->path, entry);
    standin::setCurrentFolder(session_->path, "");
    releaseFileModules(session_->dispatcher);
    clearClasses();  // The packages, now that they have no folders.
    for (auto const& [name, value] : session_->originalFeatures) standin::setFeature(name, value);
  } catch (std::exception const& error) {
    std::cerr << "The host could not clean up: " << error.what() << '\n';
  }
}

Folder const& Host::folder() const { return session_->folder; }

void Host::writeClass(std::string const& name, std::string const& text) {
  folder().writeClass(name, text);
}

void Host::writeFunction(std::string const& name, Body body) {
  folder().writeFunction(name, std::move(body));
}

void Host::removeFile(std::string const& name) { folder().removeFile(name); }

void Host::bind(std::string const& name, Body body) { functionBodies()[name] = std::move(body); }

void Host::bindExpression(std::string const& text, Body body) {
  expressionBodies()[text] = std::move(body);
}

void Host::loadFile(std::string const& file) {
  session_->dispatcher.create_fh_VELKOR_fn(file.c_str(), nullptr)->get_module()->load();
}

Folder Host::makeFolder(std::string const& name) { return session_->root.makeFolder(name); }

void Host::addPath(Folder const& folder, Position position) {
  // The absolute path names the same folder even if the working directory changes before the
  // destructor removes the entry. A folder added twice is held once.
  session_->pathEntries.insert(fs::absolute(folder.path()).string());
  addPathEntry(session_->path, folder.path().string(), position == Position::First);
}

void Host::removePath(Folder const& folder) {
  removePathEntry(session_->path, folder.path().string());
}

void Host::setCurrentFolder(Folder const& folder) {
  standin::setCurrentFolder(session_->path, folder.path().string());
}

void Host::rehash() { rescan(session_->path); }

void Host::clearClasses() {
  Statement const statement;
  // Any of zelo's arrays leads to its callback table.
  qvArray const* const anyClass = qvCreateClassArray("handle");
  if (!anyClass) qvErrMsg(kQvOutOfMemory);
  qvGetCallbacks(anyClass).clearClasses();
  Mobject_system& objectSystem = *session_->dispatcher.get_object_system();
  objectSystem.clearOpaqueModules();
  objectSystem.freeUnusedOldStyleTypes();
  for (int const classID : classesOfFiles(session_->dispatcher)) {
    // Precedence is forgotten only for a class above kQvObject that is not opaque and has no
    // instances, so a class with living objects keeps its place.
    bool const gone = classID > kQvObject && !objectSystem.isOpaqueClass(classID) &&
                      objectSystem.getInstanceCount(classID) == 0;
    if (gone) objectSystem.forgetPrecedence(classID);
  }
}

Value Host::run(std::string const& name, std::span<Value const> arguments, int nargout) {
  return callByName(name, arguments, nargout);
}

Values Host::runForMany(std::string const& name, std::span<Value const> arguments, int nargout) {
  return callByNameForMany(name, arguments, nargout);
}

Value Host::evaluate(std::string const& expression) { return evaluateExpression(expression); }

void Host::runAs(std::string const& className, std::function<void()> const& action) {
  // A method file that need not exist: its folders alone say whose code it is.
  fs::path const classFile = Folder("/runAs").file(className);
  // For "geo.Circle", classFile is /runAs/+geo/Circle.vk and this is /runAs/+geo/@Circle/runAs.vk,
  // a method file in the folder of the class.
  fs::path const file = classFile.parent_path() / ('@' + classFile.stem().string()) /
                        fs::path("runAs").replace_extension(kFileExtension);
  // The frame has to last until action returns, and it also ends when action throws.
  CallFrame const frame(*session_->dispatcher.create_fh_VELKOR_fn(file.c_str(), nullptr));
  action();
}

Value Host::function(Body body) {
  return Value::adopt(makeAnonymousHandle(session_->dispatcher, codeOf(std::move(body))));
}

Value Host::handleTo(std::string const& name, Values captured) {
  // list must live through the call below, which gets only a pointer and a count.
  ArgumentList const list(captured);
  return Value::adopt(
      makeNamedHandle(session_->dispatcher, name.c_str(), {list.data(), captured.size()}));
}

std::string Host::takeOutput() {
  return std::exchange(session_->earlierOutput, {}) + takeConsole();
}

// Without the qualifier the name would find this member function, which would call itself without
// end.
std::vector<Warning> Host::takeWarnings() { return standin::takeWarnings(); }

std::vector<std::string> Host::takeWarningIds() {
  std::vector<std::string> ids;
  // This takes the warnings themselves, so a later takeWarnings no longer returns them.
  for (Warning& warning : takeWarnings()) ids.push_back(std::move(warning.id));
  return ids;
}

std::string Host::display(Value const& value, std::string const& variable) {
  // Sets aside what was printed before, so that the result holds the text of this display alone.
  // takeOutput later returns the earlier part first.
  session_->earlierOutput += takeConsole();
  Value const named = value;
  if (named.hasValue()) setVariableName(named.array(), variable.c_str());
  callByName("display", {&named, 1}, 0);
  return takeConsole();
}

void Host::setFeature(std::string const& name, int value) {
  int const original = svIsFeatureEnabled(name.c_str());
  standin::setFeature(name, value);
  // try_emplace keeps the value from before the first change: if a switch goes from 0 to 1 and
  // then to 2, the 0 stays stored and the destructor restores it.
  session_->originalFeatures.try_emplace(name, original);
}

Value Host::queryFeature(std::string const& name, Values const& arguments) {
  return callForOne([&](auto... rest) { standin::queryFeature(name, rest...); }, arguments, 1);
}

}  // namespace standin
