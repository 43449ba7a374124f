/*
 * Keeps the host's callbacks in one table of function pointers, which the setters fill and the
 * call functions read after a test for null. The question whether a file defines a class takes the
 * longest path. zeloSetIsClassFcn gives isClassDefinitionFile to the search path; that function
 * checks the hooks and the file's status, and readAndAskHost then loads the text and puts it to
 * the host.
 */
#include <exception>

#include <zelo/bridge/hooks.hpp>
#include <zelo/bridge/host_hooks.hpp>
#include <zelo/bridge/user_errors.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/host/sendra.hpp>
#include <zelo/host/tolpa.hpp>

namespace zelo {
namespace {

struct Hooks {
  ReferenceConversionFcn toExternal;
  ReferenceConversionFcn toInternal;
  IsHandleFcn isHandle;
  IsClassFcn isClass;
  VfileReadFcn read;
  PreLoadObjectFcn preLoad;
  PostLoadObjectFcn postLoad;
  IsDbquitSetFcn isDbquitSet;
};

constinit Hooks hooks{};

// Calls hooks.read and hooks.isClass without a test, so the caller must have found both installed.
bool readAndAskHost(char const* path) {
  varnMemoryContext* const memory = varnGetMemoryContext();
  unsigned char* text = nullptr;
  std::size_t length = 0;
  // Stands before the read, so that a buffer already handed over is freed even if the read or the
  // host's answer raises.
  ScopeExit const freeText([&] {
    if (text) varn_mem_free(memory, text);
  });
  hooks.read(memory, &text, &length, path);
  if (length == 0) return false;

  ErrorModeGuard const quiet(kQvErrorModeOff);
  QvContextGuard const contexts;
  return hooks.isClass(reinterpret_cast<char const*>(text), length, path);
}

}  // namespace

void zeloSetExtIntConvFcns(ReferenceConversionFcn toExternal, ReferenceConversionFcn toInternal) {
  hooks.toExternal = toExternal;
  hooks.toInternal = toInternal;
}

void zeloSetIsClassFcn(IsClassFcn isClass) {
  hooks.isClass = isClass;
  // Done for a null `isClass` too; isClassDefinitionFile then answers false.
  tolSetIsClassFcn(isClassDefinitionFile);
}

void zeloSetIsHandleFcn(IsHandleFcn isHandle) { hooks.isHandle = isHandle; }
void zeloSetVfileReadFcn(VfileReadFcn read) { hooks.read = read; }
void zeloSetPreLoadObjectFcn(PreLoadObjectFcn preLoad) { hooks.preLoad = preLoad; }
void zeloSetPostLoadObjectFcn(PostLoadObjectFcn postLoad) { hooks.postLoad = postLoad; }
void zeloSetIsDbquitSet(IsDbquitSetFcn isDbquitSet) { hooks.isDbquitSet = isDbquitSet; }

bool callIsHandleFcn(qvArray const* value) { return hooks.isHandle && hooks.isHandle(value); }

void callExtConvFcn(qvArray* value) {
  if (hooks.toExternal) hooks.toExternal(value);
}

void callIntConvFcn(qvArray* value) {
  if (hooks.toInternal) hooks.toInternal(value);
}

void callPreLoadObjectFcn(qvArray const* saved) {
  if (hooks.preLoad) hooks.preLoad(saved);
}

qvArray* callPostLoadObjectFcn(qvArray* value) {
  // The result may be `value` itself, so a caller must compare the two before it frees the result
  // as a new array.
  return hooks.postLoad ? hooks.postLoad(value) : value;
}

bool hasPostLoadObjectFcn() { return hooks.postLoad != nullptr; }

bool callIsDbquitSetFcn() { return hooks.isDbquitSet && hooks.isDbquitSet(); }

bool isClassDefinitionFile(char const* path) {
  ioFileStatus status{};
  // The hooks are tested first, so without them the file is not even looked up. A failed status
  // call or a size of 0 ends the matter before anything is read.
  if (!hooks.read || !hooks.isClass || ioGetFileStatus(path, &status) != 0 || status.size == 0) {
    return false;
  }
  // A file that cannot be read or judged is no class file, but lack of memory is no answer.
  return unlessError<std::exception>(false, [&] { return readAndAskHost(path); });
}

}  // namespace zelo
