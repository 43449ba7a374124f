#pragma once

#include <memory>
#include <vector>

#include <zelo/core/export.hpp>
#include <zelo/core/memory.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {

class MBuiltinType;

/// Tells which methods one of the host's built-in types has.
class ZELO_API BuiltinInfoAccessor : public HostAllocated {
 public:
  virtual ~BuiltinInfoAccessor() = default;

  /// Selects a type and appends the function indexes of the methods that are known for it so far.
  /// Null for a name that is no built-in type's.
  virtual MBuiltinType* selectType(char const* typeName, std::vector<int>& functions) = 0;

  /// Replaces `implementations` by those that are registered for a method of the selected type.
  /// Leaves them alone if the type has no such method.
  virtual void getImplementations(int function, std::vector<Mfh_VELKOR_fn*>& implementations) = 0;
};

class ZELO_API BuiltinInfoAccessorI final : public BuiltinInfoAccessor {
 public:
  /// `objectSystem` comes from droMakeDefaultObjectSystem, and must stay attached while the
  /// accessor is used. Without one, no type is found.
  static std::unique_ptr<BuiltinInfoAccessorI> create(Mobject_system* objectSystem);

  MBuiltinType* selectType(char const* typeName, std::vector<int>& functions) override;
  void getImplementations(int function, std::vector<Mfh_VELKOR_fn*>& implementations) override;

 private:
  explicit BuiltinInfoAccessorI(Mobject_system* objectSystem) : objectSystem_(objectSystem) {}

  Mobject_system* objectSystem_;
  MBuiltinType* record_ = nullptr;
};

}  // namespace zelo
