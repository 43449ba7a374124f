#include <utility>
#include <vector>

#include <standin/embedding/language/bodies.hpp>

namespace standin {

Body const* BodyTable::find(std::string const& name) const {
  auto const found = bodies_.find(name);
  return found != bodies_.end() && found->second ? &found->second : nullptr;
}

void BodyTable::unbindAll() {
  // All go before any is destroyed: one may hold the last handle to an object with a delete method.
  std::vector<Body> unbound;
  for (auto& [name, body] : bodies_) {
    if (body) unbound.push_back(std::exchange(body, {}));
  }
}

BodyTable& functionBodies() {
  static auto& table = *new BodyTable;
  return table;
}

BodyTable& expressionBodies() {
  static auto& table = *new BodyTable;
  return table;
}

}  // namespace standin
