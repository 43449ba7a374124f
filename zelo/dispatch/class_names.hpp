#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include <zelo/host/drosk.hpp>

namespace zelo {

/// The dispatcher's class identifiers and their names. All object systems that exist at one time
/// share one registry, attached or not, so they agree on every identifier.
class ClassNameRegistry : boost::noncopyable {
 public:
  static constexpr int kUnknown = -1;

  static std::shared_ptr<ClassNameRegistry> shared();

  /// Knows the host's own classes, up to kQvObject.
  ClassNameRegistry();

  /// Gives a new name the next identifier.
  int add(char const* name);
  /// kUnknown when there is no such name.
  int find(char const* name) const {
    auto const entry = classIDs_.find(name);
    return entry == classIDs_.end() ? kUnknown : entry->second;
  }
  /// The identifiers whose names equal `name` but for their case, in rising order.
  std::vector<int> findIgnoringCase(char const* name) const;

  bool contains(int id) const {
    return id >= 0 && static_cast<std::size_t>(id) < classNames_.size();
  }
  /// An interned text; the empty text for an unknown identifier.
  char const* nameOf(int id) const { return contains(id) ? classNames_[id] : ""; }

 private:
  std::vector<char const*> classNames_;
  std::unordered_map<std::string_view, int> classIDs_;
  std::unordered_multimap<std::uint32_t, int> idsByFoldedHash_;
};

struct BuiltinClass {
  char const* name;
  int rank;  ///< In a call, a class loses to those of a higher rank.
};

/// The host's own types, by identifier. "object" follows them, and counts as a user's class.
inline constexpr BuiltinClass kBuiltinClasses[kQvObject] = {{":all:", 0},
                                                            {"cell", 64},
                                                            {"struct", 64},
                                                            {"logical", 16},
                                                            {"char", 32},
                                                            {":void:", 32},
                                                            {"double", 32},
                                                            {"single", 40},
                                                            {"int8", 48},
                                                            {"uint8", 48},
                                                            {"int16", 48},
                                                            {"uint16", 48},
                                                            {"int32", 48},
                                                            {"uint32", 48},
                                                            {"int64", 48},
                                                            {"uint64", 48},
                                                            {"function_handle", 80},
                                                            {"opaque", 96}};

}  // namespace zelo
