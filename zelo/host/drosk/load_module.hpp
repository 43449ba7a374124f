// Load modules: the units in which the dispatcher loads and unloads functions.

#pragma once

#include <vector>

#include <zelo/host/tolpa.hpp>

#pragma GCC visibility push(default)

class Mdispatcher;
class Mfh_VELKOR_fn;
class Mlm_file;

class Mlm_UnloadEventListener {
 public:
  /// The module was unloaded, and the listener is no longer registered with it. The listener may
  /// destroy itself and other listeners.
  virtual void onModuleUnloaded() = 0;

  virtual ~Mlm_UnloadEventListener() = default;
};

class Mlm_UnloadEventNotifier {
 public:
  /// `listener` is not owned, and must be removed before it is destroyed.
  void addListener(Mlm_UnloadEventListener* listener);

  /// Does nothing for a listener that is not registered.
  void removeListener(Mlm_UnloadEventListener* listener) noexcept;

 protected:
  ~Mlm_UnloadEventNotifier() = default;

  void notifyListeners();

 private:
  std::vector<Mlm_UnloadEventListener*> listeners_;
};

enum Mlm_state : int { Mlm_UNLOADED = 0, Mlm_LOADING = 1, Mlm_LOADED = 2 };

enum Mlm_kind : int {
  Mlm_KIND_BUILTIN = 1,
  Mlm_KIND_FILE = 4,    ///< Functions written in the language.
  Mlm_KIND_OPAQUE = 5,  ///< Methods of opaque classes, supplied by the object system.
};

class Mlm_VELKOR_fn : public Mlm_UnloadEventNotifier {
 public:
  /// `name` is an interned text or null.
  Mlm_VELKOR_fn(Mdispatcher* dispatcher, char const* name);
  Mlm_VELKOR_fn(Mlm_VELKOR_fn const&) = delete;
  Mlm_VELKOR_fn& operator=(Mlm_VELKOR_fn const&) = delete;

  /// The derived class must have deleted the module's handles by now.
  virtual ~Mlm_VELKOR_fn();

  virtual Mlm_kind get_kind() const = 0;

  /// Whether the module holds users' code.
  virtual bool getUserMode() const;

  /// The module's own share of `load`.
  virtual void loadContents() = 0;

  /// The module's own share of `unload`. The base keeps the handles.
  virtual void freeFunctionHandles();

  /// This module as a file's, or null.
  virtual Mlm_file* as_file();

  /// Loads an unloaded module; a class-definition file defines its class on the way. When that
  /// raises, the module is unloaded again.
  void load();

  /// Unloads at once, frees the handles and tells the listeners.
  void unload();

  /// Unloads unless the module is in use; says whether it did.
  bool clear();

  /// Unloads as soon as the module is not in use. A holder gives a loaded module back with
  /// increment_use_count, release and decrement_use_count.
  void release();

  /// An owner that cannot wait until the module is idle sets both flags and calls `clear`. The
  /// module then unloads and deletes itself, at once or when its last use ends.
  void set_unload_pending(bool pending) { unloadPending_ = pending; }
  void set_delete_when_unloaded(bool enabled) { deleteWhenUnloaded_ = enabled; }

  /// Raised while one of the module's functions runs.
  void increment_use_count() noexcept { ++useCount_; }
  void decrement_use_count() noexcept {
    if (--useCount_ == 0 && unloadPending_) {
      finishPendingUnload();
    }
  }

  Mlm_state get_state() const { return state_; }
  int get_use_count() const { return useCount_; }
  bool is_in_use() const { return state_ == Mlm_LOADING || useCount_ > 0; }

  Mdispatcher* get_dispatcher() const { return dispatcher_; }
  char const* get_name() const { return name_; }

  /// The full path of the module's file and of its folder: interned texts, null without a file.
  char const* get_path() const { return path_; }
  char const* get_hdir() const { return directory_; }

  /// The module's main function, or null. Does not load.
  Mfh_VELKOR_fn* get_FunctionHandle() const { return main_; }

  /// A handle joins this list when it is made and leaves it when it is deleted.
  std::vector<Mfh_VELKOR_fn*> const& get_handles() const { return handles_; }

 protected:
  void set_location(char const* path, char const* directory);
  void set_FunctionHandle(Mfh_VELKOR_fn* main) { main_ = main; }

 private:
  friend class Mfh_VELKOR_fn;

  void finishPendingUnload() noexcept;

  Mdispatcher* dispatcher_;
  char const* name_;
  char const* path_ = nullptr;
  char const* directory_ = nullptr;
  Mfh_VELKOR_fn* main_ = nullptr;
  std::vector<Mfh_VELKOR_fn*> handles_;
  Mlm_state state_ = Mlm_UNLOADED;
  int useCount_ = 0;
  bool unloadPending_ = false;
  bool deleteWhenUnloaded_ = false;
};

/// The module of one file. The dispatcher keeps one for each path; neither the module nor its
/// functions are freed before the dispatcher is.
class Mlm_file : public Mlm_VELKOR_fn {
 public:
  using Mlm_VELKOR_fn::Mlm_VELKOR_fn;

  Mlm_kind get_kind() const final { return Mlm_KIND_FILE; }
  Mlm_file* as_file() final { return this; }

  /// The null folder for a file that is not on the path.
  virtual tolDir get_dir() const = 0;

  /// The file's name with its extension, without its folder.
  virtual char const* get_filename() const = 0;

  /// The file's stamp at the last load.
  virtual tolTimeStamp const* get_timestamp() const = 0;
};

/// Listens to at most one module.
template <class Module>
class Mlm_LoadModuleClient : public Mlm_UnloadEventListener {
 public:
  Mlm_LoadModuleClient() = default;
  Mlm_LoadModuleClient(Mlm_LoadModuleClient const&) = delete;
  Mlm_LoadModuleClient& operator=(Mlm_LoadModuleClient const&) = delete;
  ~Mlm_LoadModuleClient() override { set_module(nullptr); }

  /// Forgets the module. An override calls this first.
  void onModuleUnloaded() override { module_ = nullptr; }

  Module* get_module() const { return module_; }

  /// Moves the registration to `module`; null ends it.
  void set_module(Module* module) {
    if (module == module_) {
      return;
    }
    if (module) {
      module->addListener(this);
    }
    if (module_) {
      module_->removeListener(this);
    }
    module_ = module;
  }

 private:
  Module* module_ = nullptr;
};

#pragma GCC visibility pop
