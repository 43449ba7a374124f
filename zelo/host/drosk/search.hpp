// Finding function files, and the modules of native classes.

#pragma once

#include <string>

#include <zelo/host/tolpa.hpp>

#pragma GCC visibility push(default)

class Mfh_VELKOR_fn;

/// Looks in `dir` for the file `name` with one of the extensions. Positive when there is one;
/// `*found` is then its full path, an interned text.
int droSearchFile(char const* name, tolExtensions extensions, tolDir dir, char const** found);

/// The same over the folder named by `cwd` (may be null) and then the whole path. `name` may carry
/// its extension.
int droSearchFile(char const* name, char const* cwd, tolPath path, char const** found);

/// The function of the file `name` in `dir`, not loaded, or null. It is the dispatcher's own.
Mfh_VELKOR_fn* droGetFcn(char const* name, tolExtensions extensions, tolDir dir);

/// The function files of one folder; all of them for a null `name`.
class droSearch {
 public:
  droSearch(char const* name, tolExtensions extensions, tolDir dir, tolCaseRule caseRule);
  droSearch(droSearch const&) = delete;
  droSearch& operator=(droSearch const&) = delete;
  ~droSearch();

  /// The full path of the next file, valid until the next call; null at the end.
  char const* find();

 private:
  tolSearch* search_;
  std::string current_;
};

/// Runs the native module, if any, that defines the package or class of that name. Cheap and silent
/// for every other name, for null and for the empty text. Never reads a class-definition file.
void droLoadModuleForPackageOrClass(char const* name);

#pragma GCC visibility pop
