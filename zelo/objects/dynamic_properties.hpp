#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <zelo/core/interface.hpp>

namespace zelo {

/// The meta.DynamicProperty objects of one object by name, each held by an internal reference.
class DynamicPropertyTable : public HostAllocated {
 public:
  /// Null when there is none.
  ZELInterface* find(ZELNameID const& name) const;
  /// `name` must be new.
  void add(ZELNameID const& name, ZELInterface* property);
  /// Hands the table's reference over; null when there is none.
  ZELInterfacePtr take(ZELNameID const& name);

  /// In the order in which they were added. No reference is taken.
  std::vector<ZELInterface*> properties() const;

  /// In no set order, but without allocating. `action` must leave the table alone.
  template <class Action>
  void forEach(Action action) const {
    for (auto const& [name, entry] : entries_) action(entry.property.get());
  }

 private:
  struct Entry {
    ZELInterfacePtr property;
    std::uint64_t serial;
  };

  std::unordered_map<ZELNameID, Entry> entries_;
  std::uint64_t nextSerial_ = 0;
};

}  // namespace zelo
