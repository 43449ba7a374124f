// The dispatcher's function objects. (The values that the language calls function handles are
// arrays; the functions at the end lead from those to these.)

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zelo/host/qv.hpp>
#include <zelo/host/varn.hpp>

#pragma GCC visibility push(default)

class Mdispatcher;
class Mfh_error;
class Mfh_VELKOR_fn;
class Mlm_VELKOR_fn;
struct droFunctionMetadata;
struct droWorkspace;

/// The class and the attribute word of one argument. The word has three groups of bits; within a
/// group a higher bit dominates, and `vBitDef` stands in when none is set.
struct Mtypeidx_attributes {
  static constexpr int kGroupCount = 3;
  static constexpr std::uint32_t vGroup[kGroupCount] = {0xC0000000u, 0x3F800000u, 0x00600000u};
  static constexpr std::uint32_t vBitHi[kGroupCount] = {1u << 31, 1u << 29, 1u << 22};
  static constexpr std::uint32_t vBitLo[kGroupCount] = {1u << 30, 1u << 23, 1u << 21};
  static constexpr std::uint32_t vBitDef[kGroupCount] = {1u << 30, 1u << 23, 1u << 21};

  /// The word that asks for no particular attributes.
  static constexpr std::uint32_t kAny = 0xFFFFFFFFu;

  int typeidx = 0;
  std::uint32_t attributes = kAny;
};

/// What a lookup yields: a function, a chooser among functions, or an error.
class Mfunction_handle {
 public:
  Mfunction_handle(Mdispatcher* dispatcher, int typeidx);
  Mfunction_handle(Mfunction_handle const&) = delete;
  Mfunction_handle& operator=(Mfunction_handle const&) = delete;
  virtual ~Mfunction_handle();

  /// The function to run for that attribute word; in the base, this handle itself.
  virtual Mfunction_handle* lookup(int attributes);

  /// The same for the joined words of some arguments.
  virtual Mfunction_handle* lookup(int count, Mtypeidx_attributes** arguments);
  virtual Mfunction_handle* lookup(int count, qvArray** arguments);

  virtual void dispatch_fh(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) = 0;

  /// Runs on behalf of a workspace, which the base ignores.
  virtual void dispatch_fh(droWorkspace* workspace, int nlhs, qvArray** plhs, int nrhs,
                           qvArray** prhs);

  /// A text that describes the arguments; null in the base.
  virtual char const* get_signature() const;

  virtual Mfh_error* as_error();
  virtual Mfh_VELKOR_fn* as_velkor_fn();

  /// Runs the function. `plhs` is zeroed and has at least one slot, since a function may give an
  /// output that was not asked for. The outputs are the caller's, on the current array list; the
  /// inputs stay the caller's. An exception becomes the host's last error and passes on.
  void dispatch(int nlhs, qvArray** plhs, int nrhs, qvArray const* const* prhs);

  Mdispatcher* get_dispatcher() const { return dispatcher_; }

  /// The class that the function belongs to; 0 for none.
  int get_typeidx() const { return typeidx_; }
  void set_typeidx(int typeidx) { typeidx_ = typeidx; }

 private:
  Mdispatcher* dispatcher_;
  int typeidx_;
};

/// The result of a lookup that found nothing. Dispatching it raises "VELKOR:UndefinedFunction".
class Mfh_error final : public Mfunction_handle {
 public:
  Mfh_error(Mdispatcher* dispatcher, int funcidx);

  using Mfunction_handle::dispatch_fh;
  void dispatch_fh(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) override;
  Mfh_error* as_error() override;

  /// Raises "VELKOR:UndefinedFunction", naming the class of the arguments if `typeidx` is not 0.
  [[noreturn]] static void report_and_throw(Mdispatcher* dispatcher, int funcidx, int typeidx = 0);

 private:
  int funcidx_;
};

/// How Mfh_VELKOR_fn::get_function resolves names.
struct droLookupContext {
  /// Set: files of the private folder, then local functions. Clear: local functions only.
  bool searchPrivate = true;
};

/// A named function of a load module. It must not be deleted while its use count is above 0.
class Mfh_VELKOR_fn : public Mfunction_handle {
 public:
  /// Joins the handle list of `module`.
  /// @param parent      the enclosing function, or null
  /// @param attributes  the attribute word that a built-in implementation serves, else -1
  /// @param builtin     runs without a call frame and never counts as the executing function
  /// @param isStatic    is called by its own name, not through an argument's class
  /// @param restricted  is a method that only its first argument's class can reach
  Mfh_VELKOR_fn(Mdispatcher* dispatcher, Mlm_VELKOR_fn* module, Mfh_VELKOR_fn* parent,
                droFunctionMetadata* metadata, int funcidx, int typeidx, int attributes,
                bool builtin, bool isStatic, bool restricted, int reserved);

  /// Leaves the handle list of its module.
  ~Mfh_VELKOR_fn() override;

  /// Pushes a call frame, raises the use counts of function and module, and calls prepareCall and
  /// dispatchCall. Raises "VELKOR:recursionLimit" when calls nest too deeply.
  void dispatch_fh(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) final;
  using Mfunction_handle::dispatch_fh;

  Mfh_VELKOR_fn* as_velkor_fn() final;

  /// Where the function comes from, as interned texts. False when there is nothing to say.
  virtual bool describeForWhich(char const** path, char const** file, char const** text);

  /// Runs before every call; the base loads the module.
  virtual void prepareCall();

  virtual void dispatchCall(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) = 0;

  /// Appends the function that does this one's work: its index, and its name if `names` is given.
  virtual void forwardToFileFunction(std::vector<int>& ids, std::vector<char const*>* names);

  /// The declared counts; -(n + 1) for n fixed arguments and any number more. The base gives -1.
  virtual void narginout(int* nargin, int* nargout);

  /// The array that describes what an opaque handle calls; null in the base.
  virtual qvArray* getHeldArray();

  /// The function that this one's file knows under that index (see get_context), or null. Loads
  /// the module first.
  virtual Mfh_VELKOR_fn* get_function(int funcidx);

  /// Appends the functions that an expression of this function's file names.
  virtual void compute_closure(char const* expression, std::vector<int>& ids,
                               std::vector<char const*>* names);

  Mlm_VELKOR_fn* get_module() const { return module_; }

  /// The enclosing function; for a local function, the main function of its file.
  Mfh_VELKOR_fn* get_parent() const { return parent_; }

  int get_funcidx() const { return funcidx_; }

  /// The function's own name, interned: "area" for a file, "Circle.area" for a method that lies
  /// in its class-definition file.
  char const* get_hfuncname() const { return name_; }

  /// The name with the packages and class that hold the function, interned.
  virtual char const* get_complete_name() const;

  std::uint32_t get_attributes() const { return attributes_; }

  /// The record flag: whether a call frame of this function counts as executing code.
  bool is_recorded() const { return !builtin_; }
  bool is_static() const { return static_; }
  bool is_restricted() const { return restricted_; }

  /// The number of calls in progress.
  int get_use_count() const { return useCount_; }

  /// The class-file mark.
  bool is_class_file() const { return classFile_; }
  void set_class_file(bool classFile) { classFile_ = classFile; }

  droLookupContext& get_context() { return context_; }

  /// `name` is interned, and ends in ".*" for a whole package. A repeated import is ignored.
  void add_import(char const* name);

  /// The imports in order; with `inherited`, those of the enclosing functions follow.
  std::vector<char const*> get_imports(bool inherited) const;
  bool has_imports() const { return !imports_.empty() || (parent_ && parent_->has_imports()); }
  void clear_imports() { imports_.clear(); }

 private:
  Mlm_VELKOR_fn* module_;
  Mfh_VELKOR_fn* parent_;
  char const* name_;
  std::vector<char const*> imports_;
  int funcidx_;
  std::uint32_t attributes_;
  int useCount_ = 0;
  droLookupContext context_;
  bool builtin_;
  bool static_;
  bool restricted_;
  bool classFile_ = false;
};

/// Whether `handle` is a function-handle array made by the dispatcher, rather than one over
/// another library's payload.
bool droIsVELKORFunctionHandle(qvArray const* handle);

/// The function that such a handle reaches for these arguments, or null.
Mfh_VELKOR_fn* droGetVELKORFunctionFromHandle(qvArray const* handle, int nrhs = 0,
                                              qvArray const* const* prhs = nullptr);

/// The object (a zelo::ZELInterface) that holds the handle's workspace, or null.
void* droGetFunctionHandleWSObj(qvArray const* handle);

namespace Quorvane::Dispatcher {

/// A user error that already says which function it came from.
class NamedFunctionException : public System::IUserException {
 public:
  NamedFunctionException(std::string function, std::string id, std::string message);

  std::string const& GetID() const override;
  std::string const& GetMessageTxt() const override;
  std::string const& GetFunctionName() const;

 private:
  std::string function_;
  std::string id_;
  std::string message_;
};

/// Throws a NamedFunctionException with the identifier and the message as they are.
[[noreturn]] void CreateAndThrowTranslatedException(char const* function, char const* id,
                                                    char const* message);

}  // namespace Quorvane::Dispatcher

#pragma GCC visibility pop
