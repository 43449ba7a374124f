#include <zelo/dispatch/builtin_info_accessor.hpp>
#include <zelo/dispatch/hook.hpp>
#include <zelo/dispatch/records/builtin_type.hpp>

namespace zelo {
namespace {

MBuiltinType* getBuiltinTypeForAccessor(Mobject_system* objectSystem, char const* typeName) {
  auto* const hook = dynamic_cast<Mobject_system_impl*>(objectSystem);
  int const classID = hook ? hook->findClassID(typeName) : 0;
  return classID != 0 ? hook->recordAs<MBuiltinType>(classID) : nullptr;
}

}  // namespace

std::unique_ptr<BuiltinInfoAccessorI> BuiltinInfoAccessorI::create(Mobject_system* objectSystem) {
  return std::unique_ptr<BuiltinInfoAccessorI>(new BuiltinInfoAccessorI(objectSystem));
}

MBuiltinType* BuiltinInfoAccessorI::selectType(char const* typeName, std::vector<int>& functions) {
  record_ = getBuiltinTypeForAccessor(objectSystem_, typeName);
  if (record_) {
    for (int const function : record_->getMethodIndexes()) functions.push_back(function);
  }
  return record_;
}

void BuiltinInfoAccessorI::getImplementations(int function,
                                              std::vector<Mfh_VELKOR_fn*>& implementations) {
  if (BuiltinTypeMethodInfo const* const method = record_ ? record_->find(function) : nullptr) {
    implementations = method->implementations();
  }
}

}  // namespace zelo
