#include <algorithm>

#include <zelo/dispatch/class_names.hpp>

namespace zelo {

std::shared_ptr<ClassNameRegistry> ClassNameRegistry::shared() {
  static auto& current = *new std::weak_ptr<ClassNameRegistry>;
  std::shared_ptr<ClassNameRegistry> registry = current.lock();
  if (!registry) current = registry = std::make_shared<ClassNameRegistry>();
  return registry;
}

ClassNameRegistry::ClassNameRegistry() {
  for (BuiltinClass const& builtin : kBuiltinClasses) add(builtin.name);
  add("object");
}

int ClassNameRegistry::add(char const* name) {
  if (int const known = find(name); known != kUnknown) return known;
  char const* const interned = varn_namehash_add(varnGetNameHash(), name);
  int const id = static_cast<int>(classNames_.size());
  // The entry that find() sees comes last: a failure before it only wastes an identifier.
  classNames_.push_back(interned);
  idsByFoldedHash_.emplace(varn_hash_stringi(0, interned), id);
  classIDs_.emplace(interned, id);
  return id;
}

std::vector<int> ClassNameRegistry::findIgnoringCase(char const* name) const {
  std::vector<int> ids;
  auto [entry, end] = idsByFoldedHash_.equal_range(varn_hash_stringi(0, name));
  for (; entry != end; ++entry) {
    if (droCaseInsensitivePredicate()(nameOf(entry->second), name)) ids.push_back(entry->second);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace zelo
