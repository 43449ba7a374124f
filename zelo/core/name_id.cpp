#include <memory>

#include <zelo/core/context.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

ZELNameID::ZELNameID(char const* text) : ZELNameID(ZELDictionary::getNameID(text)) {}

ZELNameID::ZELNameID(char const* text, std::size_t begin, std::size_t end)
    : ZELNameID(ZELDictionary::getNameID(text, begin, end)) {}

void ZELNameID::forget(detail::NameEntry* entry) noexcept {
  getSystemContext().dictionary_.erase(entry->name);
  delete entry;
}

ZELNameID ZELDictionary::intern(char const* text) {
  auto& dictionary = getSystemContext().dictionary_;
  if (detail::NameEntry* const known = dictionary.lookup(text)) return {known, ZELNameID::Share{}};

  auto entry = std::make_unique<detail::NameEntry>();
  entry->name = text;
  dictionary.put(entry->name, entry.get());
  return {entry.release(), ZELNameID::Share{}};
}

ZELNameID ZELDictionary::getNameID(char const* text) {
  return text && *text ? intern(text) : ZELNameID();
}

ZELNameID ZELDictionary::getNameID(char const* text, std::size_t begin, std::size_t end) {
  return text ? intern(ZELString(text, begin, end)) : ZELNameID();
}

ZELNameID ZELDictionary::queryNameID(char const* text) {
  return {getSystemContext().dictionary_.lookup(text), ZELNameID::Share{}};
}

ZELNameID ZELDictionary::queryNameID(char const* text, std::size_t begin, std::size_t end) {
  return text ? queryNameID(ZELString(text, begin, end)) : ZELNameID();
}

ZELNameID const& ZELDictionary::getPermanentNameID(char const* text) {
  return getSystemContext().permanentNames_.emplace_back(getNameID(text));
}

void ZELAlias::package(ZELNameID const&, ZELNameID const&) {}
void ZELAlias::cls(ZELNameID const&, ZELNameID const&) {}
void ZELAlias::prop(ZELNameID const&, ZELNameID const&, ZELNameID const&) {}
void ZELAlias::method(ZELNameID const&, ZELNameID const&, ZELNameID const&) {}
void ZELAlias::event(ZELNameID const&, ZELNameID const&, ZELNameID const&) {}

}  // namespace zelo
