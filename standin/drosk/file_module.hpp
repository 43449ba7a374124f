// The modules and functions of files. What a file's text means is the business of a reader that
// the host installs.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include <zelo/host/drosk.hpp>

namespace standin {

/// What a function does, with the arguments of Mfunction_handle::dispatch.
using Code = std::function<void(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs)>;

class FileModule;

/// The main function of a file, or a local one. It outlives every unload of its module.
class FileFunction final : public Mfh_VELKOR_fn {
 public:
  FileFunction(FileModule& module, FileFunction* main, char const* name);

  /// The counts are those that `narginout` gives.
  void define(Code code, int nargin, int nargout);
  void undefine();
  bool isDefined() const { return code_ != nullptr; }

  void dispatchCall(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) override;
  bool describeForWhich(char const** path, char const** file, char const** text) override;
  void narginout(int* nargin, int* nargout) override;
  Mfh_VELKOR_fn* get_function(int funcidx) override;
  char const* get_complete_name() const override;

 private:
  FileModule& module_;
  Code code_;
  int nargin_ = -1;
  int nargout_ = -1;
};

class FileModule final : public Mlm_file {
 public:
  /// `path` is interned. `name` replaces the file's name as the main function's, or is null.
  FileModule(Mdispatcher& dispatcher, char const* path, char const* name);
  ~FileModule() override;

  FileFunction& main() const { return *main_; }
  /// The local function of that name, made if need be.
  FileFunction& local(std::string const& name);
  /// Null unless the file defined it when it was last read.
  FileFunction* findLocal(int funcidx) const;
  /// The function of the private folder that this file sees, or null.
  Mfh_VELKOR_fn* findPrivate(int funcidx);

  /// The packages and the class whose folders hold the file, each with a dot: "geo.Circle.".
  std::string const& prefix() const { return prefix_; }
  bool isInClassFolder() const { return inClassFolder_; }

  /// Whether the module is loaded from another version of the file than the one on disk.
  bool isOutOfDate() const;

  void loadContents() override;
  tolDir get_dir() const override;
  char const* get_filename() const override;
  tolTimeStamp const* get_timestamp() const override { return &stamp_; }

 private:
  void readFolderNames();

  std::string prefix_;
  bool inClassFolder_ = false;
  tolTimeStamp stamp_;
  tolDir privateDir_;
  std::uint64_t privateDirEpoch_ = 0;
  std::unique_ptr<FileFunction> main_;
  std::unordered_map<int, std::unique_ptr<FileFunction>> locals_;
};

/// Reads the module's file and defines its functions.
using FileReader = void (*)(FileModule& module);

void setFileReader(Mdispatcher& dispatcher, FileReader reader);

/// Releases the module of every file.
void releaseFileModules(Mdispatcher& dispatcher);

/// The classes that the files met so far belong to.
std::set<int> classesOfFiles(Mdispatcher& dispatcher);

}  // namespace standin
