/*
 * Checks which function a call by name reaches and how long a loaded file stays in use. The tests
 * write function files into a host's folders, then edit, remove or reorder them and look at what
 * the next call finds. Some also read the dispatcher's own state, such as the path generation, the
 * call depth and a module's use count, to see that it follows what the host did.
 */
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <standin/embedding/host.hpp>
#include <tests/support/raises.hpp>
#include <zelo/host/drosk.hpp>

namespace standin {
namespace {

using testing::HasSubstr;

// Looks the module up by its file in the host's folder and not by bare name, so path order plays
// no part. The result is dereferenced unchecked, so name must be one that yields a module.
Mlm_VELKOR_fn& moduleOf(Host& host, std::string const& name) {
  return *Mdispatcher::pDMain->create_fh_VELKOR_fn(host.folder().file(name).c_str(), nullptr)
              ->get_module();
}

TEST(Dispatcher, PrefersAMethodThenAPrivateFunctionThenThePathThenABuiltin) {
  Host host;
  // The call is made from a function file because a private function is visible just to code in
  // the folder above it. The same call made directly by the host still gets the one on the path.
  host.writeFunction("caller", [&](Value x) { return host.value("numel", x); });
  EXPECT_EQ(host.call("caller", "abc"), 3);

  host.writeFunction("numel", [] { return "path"; });
  EXPECT_EQ(host.call("caller", "abc"), "path");

  host.writeFunction("private/numel", [] { return "private"; });
  EXPECT_EQ(host.call("caller", "abc"), "private");
  EXPECT_EQ(host.call("numel", "abc"), "path");

  host.writeFunction("@char/numel", [] { return "method"; });
  EXPECT_EQ(host.call("caller", "abc"), "method");
  // Methods are chosen by the class of the argument: 1 is a double, so the @char folder does not
  // apply.
  EXPECT_EQ(host.call("caller", 1), "private");

  host.removeFile("@char/numel");
  EXPECT_EQ(host.call("caller", "abc"), "private");
}

TEST(Dispatcher, FollowsThePathButKeepsItsGenerationOverEdits) {
  Host host;
  Folder const other = host.makeFolder("other");
  other.writeFunction("which", [] { return "other"; });
  // The generation changes with the list of folders, not with the files in them, so writing a new
  // file must leave it alone.
  auto const generation = Mdispatcher::pDMain->getID();
  host.writeFunction("which", [] { return "own"; });
  EXPECT_EQ(Mdispatcher::pDMain->getID(), generation);

  host.addPath(other, Host::Position::Last);
  EXPECT_NE(Mdispatcher::pDMain->getID(), generation);
  EXPECT_EQ(host.call("which"), "own");
  // Adding a folder that is already on the path moves it, here from the end to the front, where it
  // hides the host's own file.
  host.addPath(other);
  EXPECT_EQ(host.call("which"), "other");

  host.removePath(other);
  host.removeFile("which");
  EXPECT_THAT([&] { host.call("which", 1); },
              Raises("VELKOR:UndefinedFunction",
                     HasSubstr("'which' for input arguments of type 'double'")));
}

TEST(Dispatcher, StopsEndlessRecursionAndUnwindsItsFrames) {
  Host host;
  host.writeFunction("again", [&] { host.call("again"); });
  EXPECT_THAT([&] { host.call("again"); }, Raises("VELKOR:recursionLimit"));
  EXPECT_EQ(Mdispatcher::pDMain->get_call_depth(), 0);
  // Each frame of the recursion has to give its use of the module back as the error passes through
  // it, or the file could never be unloaded.
  EXPECT_EQ(moduleOf(host, "again").get_use_count(), 0);
}

TEST(Dispatcher, UnloadsAnEditedFileOnlyWhenItsFunctionHasReturned) {
  Host host;
  // The body replaces its own file while it runs. Its module must stay loaded until the return,
  // and the next call then loads the new text.
  host.writeFunction("edit", [&] {
    host.writeFunction("edit", [] { return "new"; });
    return moduleOf(host, "edit").get_state() == Mlm_LOADED;
  });
  EXPECT_EQ(host.call("edit"), true);
  EXPECT_EQ(moduleOf(host, "edit").get_state(), Mlm_UNLOADED);
  EXPECT_EQ(host.call("edit"), "new");
}

TEST(Dispatcher, AnUnloadListenerMayDestroyAnother) {
  struct Listener : Mlm_LoadModuleClient<Mlm_VELKOR_fn> {
    void onModuleUnloaded() override {
      Mlm_LoadModuleClient::onModuleUnloaded();
      victim.reset();
    }
    std::unique_ptr<Listener> victim;
  };
  Host host;
  host.writeFunction("watched", {});
  Listener first;
  // Both listeners watch the same module, so the reset in onModuleUnloaded takes one away while
  // the unload notice is still going out.
  first.victim = std::make_unique<Listener>();
  first.set_module(&moduleOf(host, "watched"));
  first.victim->set_module(first.get_module());

  host.removeFile("watched");
  EXPECT_EQ(first.get_module(), nullptr);
  EXPECT_EQ(first.victim, nullptr);
}

TEST(Dispatcher, ImportsHoldOnlyInTheFunctionThatDeclaresThem) {
  Host host;
  host.writeFunction("imported.answer", [] { return 42; });
  host.writeFunction("importer", [&] {
    host.call("import", "imported.*");
    return host.value("answer");
  });
  EXPECT_EQ(host.call("importer"), 42);
  EXPECT_THAT([&] { host.call("answer"); }, Raises("VELKOR:UndefinedFunction"));
}

TEST(Dispatcher, ANamedHandleIsSavedWithWhatItCaptured) {
  Host host;
  host.writeFunction("scale", [](Value factor, Value x) { return factor.scalar() * x.scalar(); });
  // The handle captures 3 as factor. It must survive the trip through the saved struct, so calling
  // the restored handle with 5 gives 3 * 5 = 15.
  Value const saved =
      Value::adopt(qvFunctionHandleToSavedStruct(host.handleTo("scale", {3}).array()));
  EXPECT_EQ(Value::adopt(qvSavedStructToFunctionHandle(saved.array()))(5), 15);
}

}  // namespace
}  // namespace standin
