#pragma once

#include <unordered_map>

#include <zelo/host/drosk.hpp>

namespace zelo {

/// What a type record keeps for each of its methods, by function index.
template <class Entry>
using FunctionTable = std::unordered_map<int, Entry>;

/// Null when there is none.
template <class Entry>
Entry* findEntry(FunctionTable<Entry>& table, int funcidx) {
  auto const entry = table.find(funcidx);
  return entry == table.end() ? nullptr : &entry->second;
}

/// The entry of the first of the function's other names that has one, or null.
template <class Entry>
Entry* findAliasEntry(FunctionTable<Entry>& table, Mdispatcher const* dispatcher, int funcidx) {
  if (!dispatcher) return nullptr;
  for (int const alias : dispatcher->get_aliases(funcidx)) {
    if (Entry* const entry = findEntry(table, alias)) return entry;
  }
  return nullptr;
}

}  // namespace zelo
