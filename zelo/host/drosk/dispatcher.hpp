// The dispatcher itself: names, call frames and the resolution of calls.

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <zelo/host/qv.hpp>
#include <zelo/host/tolpa.hpp>
#include <zelo/host/varn.hpp>

#pragma GCC visibility push(default)

class Mfh_VELKOR_fn;
class Mfunction_handle;
class Mlm_VELKOR_fn;
class Mobject_system;

/// One call in progress. Built-in functions have no frames.
struct droCallFrame {
  Mfh_VELKOR_fn* function;  ///< Never null.
  droCallFrame* next;       ///< The caller's frame, or null.
  int depth;                ///< One more than the caller's; 0 at top level.
};

/// What a text is interned as. Equal texts give one pointer, whatever the kind.
enum droNameKind : int { droNAME_FUNCTION = 0, droNAME_PATH = 1 };

/// Why cached lookups are dropped.
enum droInvalidationReason : int { droREASON_PATH = 1, droREASON_OBJECT_SYSTEM = 2 };

/// The bins of Mdispatcher::dro_counter.
enum droCounterBin : int {
  droBIN_BINDING_LOOKUP = 9,
  droBIN_METHOD_LOOKUP = 18,
  droBIN_FUNCTION_CALL = 20,
  droBIN_BUILTIN_CALL = 22,
  droBIN_OPAQUE_CALL = 23,
  droBIN_CLASS_TEST = 26,
  droBIN_STATIC_LOOKUP = 28,
};

/// Turns full paths into folders of the dispatcher's search path.
class droPathContext {
 public:
  explicit droPathContext(tolPath path) : path_(path) {}

  /// The null folder when `fullPath` is null or names no folder of the path.
  tolDir get_toldir_from_fullpath(char const* fullPath) const;

 private:
  tolPath path_;
};

class Mdispatcher {
 public:
  /// The main dispatcher; null when there is none.
  static Mdispatcher* pDMain;
  static Mdispatcher* getDispatcher() { return pDMain; }

  /// Books time by droCounterBin while it is switched on.
  static varnCpuCycleCounter dro_counter;

  /// A dispatcher with an empty path, no object system and no call frame.
  Mdispatcher();
  Mdispatcher(Mdispatcher const&) = delete;
  Mdispatcher& operator=(Mdispatcher const&) = delete;
  ~Mdispatcher();

  /// Not owned; may be null.
  Mobject_system* get_object_system() const { return objectSystem_; }
  void set_object_system(Mobject_system* objectSystem) { objectSystem_ = objectSystem; }

  // The search path

  /// The path generation: it moves when folders join or leave the path, not when files change.
  /// Never all ones, which callers may use for "no dispatcher".
  std::uint32_t getID() const { return generation_; }

  tolPath get_path() const;
  droPathContext const* get_pathctx() const;

  /// The full path of the current folder; empty while there is none.
  char const* get_cwd() const;

  /// The extensions of function files.
  tolExtensions get_extensions() const;

  /// The place of `extension` among them; negative for an unknown one and for null.
  int get_iExtension(char const* extension, bool ignoreCase) const;

  // Names. Interned texts are shared by all dispatchers and live as long as the process.

  char const* add_name(char const* text, droNameKind kind = droNAME_FUNCTION);

  /// The table that add_name uses, for varn_namehash_add.
  varnNameHash* get_namehash() const { return varnGetNameHash(); }

  /// Raises "VELKOR:dispatcher:invalidName" for a text that cannot be a name: null.
  void check_sname(char const* text, droNameKind kind) const;

  /// The exact-name flag: whether names that differ only in case are always different names.
  bool get_exact_names() const { return exactNames_; }
  void set_exact_names(bool exact) { exactNames_ = exact; }

  /// Compares as strcmp does, ignoring case unless the exact-name flag is set.
  int mdstrcmp(char const* a, char const* b) const;

  /// The function index of an interned name, or of any text; made if need be. Always above 0.
  int set_hfuncname_to_funcidx(char const* interned);
  int set_sfuncname_to_funcidx(char const* text);

  /// The function index of a text; 0 when it has none.
  int get_sfuncname_to_funcidx(char const* text) const;

  /// The interned name of a function index.
  char const* get_hfuncname(int funcidx) const;

  /// Other names under which the function may be found.
  std::vector<int> const& get_aliases(int funcidx) const;

  /// The interned name of a class identifier.
  char const* get_htypename(int typeidx) const;

  /// The identifier of a built-in, old-style or opaque class; 0 for an unknown name. Does not load.
  int get_maybe_opaque_stypename_to_typeidx(char const* name) const;

  // Files

  /// The main function of the file at that full path, the dispatcher's own and the same on every
  /// call. Never null; does not load. `name` replaces the file's name as the function's, or is
  /// null.
  Mfh_VELKOR_fn* create_fh_VELKOR_fn(char const* path, char const* name);

  /// The module of the file at that interned path, not loaded; null when there is no such file.
  Mlm_VELKOR_fn* get_LoadModule(char const* path);

  // Call frames. A scope is a function; each query answers null when there is none.

  /// The innermost frame, or null.
  droCallFrame* get_frame() const { return frame_; }
  void set_frame(droCallFrame* frame) { frame_ = frame; }

  /// The depth of the innermost frame; 0 without one.
  int get_call_depth() const { return frame_ ? frame_->depth : 0; }

  /// The function that stands for the command line. Never null.
  Mfh_VELKOR_fn* get_top_level_function() const;

  /// The function of the innermost frame.
  Mfh_VELKOR_fn* GetCurrentlyExecutingFunctionScope() const;

  /// The innermost function whose record flag is set.
  Mfh_VELKOR_fn* GetCurrentlyExecutingFunctionNotBuiltin() const;

  /// The innermost function that is written in the language.
  Mfh_VELKOR_fn* GetCurrentlyExecutingFunctionProtectedScope() const;

  /// The same, leaving the innermost frame out.
  Mfh_VELKOR_fn* GetPreviouslyExecutingFunctionProtectedScope() const;

  /// The caller of the innermost call of `function`.
  Mfh_VELKOR_fn* GetPreviouslyExecutingFunctionScope(Mfh_VELKOR_fn const* function) const;

  // Lookups. A handle that comes back is to be dispatched at once; only a built-in function's
  // may be kept.

  /// What a call written in `scope` (may be null) reaches: a method of the dominant argument's
  /// class, a private function, a function on the path, a built-in function, or a constructor,
  /// static method or package function. Never null: an Mfh_error when nothing is found.
  Mfunction_handle* lookup(Mfh_VELKOR_fn* scope, int funcidx, int nrhs, qvArray const* const* prhs,
                           droPathContext const* pathContext = nullptr);

  /// The binding of a name in `scope` (may be null): above 0, and good for ever.
  int get_binding(Mfh_VELKOR_fn* scope, int funcidx);

  /// `lookup` for a binding. Never null.
  Mfunction_handle* lookup_binding(int binding, int nrhs, qvArray const* const* prhs);

  /// The built-in function for these arguments, passing over methods and files. Never null: an
  /// Mfh_error when there is none.
  Mfunction_handle* lookup_builtin(int funcidx, int nrhs, qvArray const* const* prhs);

  /// The built-in function that serves arguments of every class, or null.
  Mfunction_handle* lookup_builtin(int funcidx);

  bool is_builtin_funcidx(int funcidx) const;

  /// Whether a built-in implementation takes precedence over a method file of the same name.
  bool isBuiltinAheadOnPath(Mfh_VELKOR_fn const* file, Mfh_VELKOR_fn const* builtin) const;

  /// The index of the full name that the imports of `function` (may be null) give to a name, else
  /// `funcidx`. With `inherited`, the imports of the enclosing functions count too.
  int resolve_imports(Mfh_VELKOR_fn const* function, int funcidx, bool inherited);

  /// The same for a text and the executing function, as an interned text; null for an empty name.
  char const* resolve_name_with_imports(char const* name);

  // Cached lookups

  void clear_FuncidxTuple(int funcidx);
  void clear_FuncidxTuples(droInvalidationReason reason);

  /// The meaning of `name` may be about to change.
  void set_FuncidxTuple_volatile(char const* name);

  /// Drops what is cached for the folder at that full path; for all folders if it is null.
  void invalidate_lookups(droInvalidationReason reason, char const* directory);

  /// To be called before a handle is deleted that a lookup may have answered.
  void function_delete_notification(Mfh_VELKOR_fn* function);

  /// What only the dispatcher library itself looks into.
  struct State;
  State& state() const { return *state_; }

 private:
  droCallFrame* frame_ = nullptr;
  Mobject_system* objectSystem_ = nullptr;
  std::uint32_t generation_ = 1;
  bool exactNames_ = false;
  std::unique_ptr<State> state_;
};

#pragma GCC visibility pop
