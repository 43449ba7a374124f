#pragma once

#include <memory>
#include <optional>

#include <zelo/dispatch/records/abstract_type.hpp>
#include <zelo/dispatch/records/dominant_attributes.hpp>
#include <zelo/dispatch/records/function_table.hpp>
#include <zelo/dispatch/records/method_files.hpp>

namespace zelo {

/// One method of a built-in type: a file, the dispatcher's own implementations, or both.
class BuiltinTypeMethodInfo {
 public:
  /// What has been looked up already does not learn of it.
  void addImplementation(Mfh_VELKOR_fn* implementation) {
    implementations_.push_back(implementation);
  }
  std::vector<Mfh_VELKOR_fn*> const& implementations() const { return implementations_; }

  /// What a call reaches, or null.
  Mfh_VELKOR_fn* lookupTarget(Mobject_system_impl& hook, int classID, std::uint32_t attributes);
  void dropTarget();

  /// The same among the implementations alone.
  Mfh_VELKOR_fn* lookupBuiltin(Mdispatcher* dispatcher, int classID, std::uint32_t attributes);

  std::optional<MethodFileRecord> methodFile;

 private:
  void buildTarget(Mobject_system_impl& hook, int classID);

  std::vector<Mfh_VELKOR_fn*> implementations_;
  Mfunction_handle* target_ = nullptr;  ///< The file's function, or `chooser_`.
  std::unique_ptr<Mfh_dominantAttributes> chooser_;
  std::unique_ptr<Mfh_dominantAttributes> builtinDispatch_;
};

/// One of the host's own types. Its class folders are read when a method is first wanted.
class MBuiltinType final : public MAbstractType {
 public:
  static constexpr Kind kKind = Kind::Builtin;

  MBuiltinType(Mobject_system_impl& hook, int classID);

  /// Null when the type has no such method.
  BuiltinTypeMethodInfo* find(int funcidx) { return findEntry(methods_, funcidx); }

  void addBuiltinImplementation(Mfh_VELKOR_fn* implementation) override;
  void addMethodFile(int funcidx, char const* extension, char const* directory) override;
  bool methodDefined(int definingClassID, int funcidx) override;
  void invalidateMethod(int funcidx) override;
  void forgetFoundMethodFiles() override;
  Mfh_VELKOR_fn* lookupBuiltin(int funcidx, std::uint32_t attributes) override;
  Mfh_VELKOR_fn* lookupMethodInType(int funcidx, std::uint32_t attributes,
                                    droLookupFailure* failure) override;
  void listMethods(std::vector<droMethodDescription>& methods, MethodListing listing) override;
  std::vector<InheritedMethod> getInheritedMethods() const override;
  /// Those that are known so far.
  std::vector<int> getMethodIndexes() override;

 private:
  void readClassFoldersOnce();

  bool foldersRead_ = false;
  FunctionTable<BuiltinTypeMethodInfo> methods_;
};

}  // namespace zelo
