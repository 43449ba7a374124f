#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include <zelo/classes/property_names.hpp>
#include <zelo/core/text.hpp>

namespace zelo {

SortedPropertyNames::SortedPropertyNames(std::vector<ZELNameID> names, bool caseInsensitive)
    : names_(std::move(names)), caseInsensitive_(caseInsensitive) {
  std::ranges::sort(names_, [this](ZELNameID const& a, ZELNameID const& b) {
    int const order = compare(a.c_str(), b.c_str());
    return order != 0 ? order < 0 : a.view() < b.view();
  });
}

int SortedPropertyNames::compare(char const* a, char const* b, std::size_t count) const {
  return caseInsensitive_ ? compareTextNoCase(a, b, count) : compareTextN(a, b, count);
}

ZELNameID const* SortedPropertyNames::findDuplicate() const {
  for (std::size_t i = 1; i < names_.size(); ++i) {
    if (compare(names_[i - 1].c_str(), names_[i].c_str()) == 0) return &names_[i];
  }
  return nullptr;
}

SortedPropertyNames::Match SortedPropertyNames::search(char const* text,
                                                       bool truncationAllowed) const {
  // The names that begin with the text stand together, and one that equals it stands first.
  auto const first = std::ranges::partition_point(
      names_, [&](ZELNameID const& name) { return compare(name.c_str(), text) < 0; });
  std::size_t const length = std::strlen(orEmpty(text));
  auto const beginsWithText = [&](auto name) {
    return name != names_.end() && compare(name->c_str(), text, length) == 0;
  };

  if (!beginsWithText(first)) return {};
  if (first->view().size() == length) return {.name = *first};
  if (!truncationAllowed) return {};
  if (beginsWithText(first + 1)) return {.name = {}, .ambiguous = true};
  return {.name = *first};
}

std::vector<ZELNameID> SortedPropertyNames::withPrefix(char const* prefix) const {
  std::vector<ZELNameID> matches;
  std::size_t const length = std::strlen(orEmpty(prefix));
  if (length == 0) return matches;
  // The matches do not stand together: "ColA" lies between "Col" and "Color".
  std::ranges::copy_if(names_, std::back_inserter(matches), [&](ZELNameID const& name) {
    return compare(name.c_str(), prefix, std::min(length, name.view().size())) == 0;
  });
  return matches;
}

}  // namespace zelo
