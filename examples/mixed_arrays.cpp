// One array of unlike classes (classes/+zoo), an enumeration, and a query.

#include <iostream>

#include <standin/embedding/host.hpp>

using standin::Value;

// Builds animals of two classes through one helper, joins them into a single array, and then
// queries the zebras alone.
int main() {
  standin::Host host;
  host.addPath(standin::Folder(std::filesystem::absolute("classes")));

  auto const animal = [&](char const* className, char const* name) {
    Value made = host.call(className);
    made.set("Name", name);
    return made;
  };
  Value leo = animal("zoo.Lion", "Leo");
  leo.set("Diet", host.evaluate("zoo.Diet.Meat"));
  std::cout << host.display(leo.get("Diet"), "diet");

  Value const herd = host.value("horzcat", animal("zoo.Zebra", "Zed"), animal("zoo.Zebra", "Zoe"));
  std::cout << host.display(host.value("horzcat", leo, herd), "animals");

  // Zed is ruled out by name, which leaves Zoe; reading one Name as text below relies on a single
  // match.
  Value const found = host.value("findobj", herd, "Stripes", 80, "-not", "Name", "Zed");
  std::cout << "findobj found " << found.get("Name").text() << '\n';
}
