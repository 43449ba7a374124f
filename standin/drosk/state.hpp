// The inside of a dispatcher.

#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <standin/drosk/file_module.hpp>
#include <standin/tolpa/control.hpp>
#include <zelo/host/drosk.hpp>

namespace standin {

/// All that the dispatcher knows under one function index.
struct FuncidxTuple {
  char const* name = "";
  bool dotted = false;
  /// The function file that the name stands for, or null; good while `epoch` is the dispatcher's.
  Mfh_VELKOR_fn* pathFunction = nullptr;
  std::uint64_t epoch = 0;
  Mfh_VELKOR_fn* builtin = nullptr;
  /// Whether the object system holds built-in implementations of it.
  bool hasImplementations = false;
  std::unique_ptr<Mfh_error> error;
  /// The modules of all files of this name.
  std::vector<FileModule*> modules;
};

/// A module that has no file and is always loaded. It owns the functions that it is given.
class ResidentModule final : public Mlm_VELKOR_fn {
 public:
  ResidentModule(Mdispatcher& dispatcher, Mlm_kind kind);

  Mlm_kind get_kind() const override { return kind_; }
  void loadContents() override {}

  /// The first function becomes the main one.
  Mfh_VELKOR_fn* adopt(std::unique_ptr<Mfh_VELKOR_fn> function);

 private:
  Mlm_kind kind_;
  std::vector<std::unique_ptr<Mfh_VELKOR_fn>> functions_;
};

/// A name as seen from a file, or from no file.
using Binding = std::pair<FileModule*, int>;

/// The module of the file in which `function` (may be null) is written, or null.
inline FileModule* fileOf(Mfh_VELKOR_fn const* function) {
  Mlm_VELKOR_fn* const module = function ? function->get_module() : nullptr;
  return static_cast<FileModule*>(module ? module->as_file() : nullptr);
}

}  // namespace standin

struct Mdispatcher::State final : standin::PathOwner {
  explicit State(Mdispatcher& owner);

  void onPathChanged() override;
  void onFileChanged(tolDir dir, std::string const& fileName, standin::FileChange change) override;

  Mdispatcher& dispatcher;
  standin::PathPtr path;
  droPathContext pathContext;
  standin::FileReader reader = nullptr;
  /// Moves whenever a file or folder does, which ends all that is cached about files.
  std::uint64_t epoch = 1;

  /// By function index. A deque, since lookups call out and tuples are added meanwhile.
  std::deque<standin::FuncidxTuple> tuples;
  std::unordered_map<std::string_view, int> functionIndices;
  /// The same few names are asked for by text again and again; the latest are kept here by a
  /// cheap mark of their text. An index, once given, stays the name's.
  struct RecentName {
    std::string text;
    int funcidx = 0;
  };
  std::array<RecentName, 8> recentNames;

  /// By binding, less one.
  std::vector<standin::Binding> bindings;
  std::map<standin::Binding, int> bindingIndices;

  /// By interned path.
  std::unordered_map<char const*, std::unique_ptr<standin::FileModule>> modules;
  standin::ResidentModule builtins;
  standin::ResidentModule topLevel;
};
