// Objects that only refer to each other are freed, and an edited class takes effect.

#include <iostream>

#include <standin/embedding/host.hpp>

using standin::Value;

// Ties two objects into a ring, lets both variables go so that the bound delete method reports
// each end, then rewrites the class and displays an object of the new text.
int main() {
  standin::Host host;
  host.writeClass("Link", R"(
    class Link < handle
    property Name
    property Next
    method delete(obj)
  )");
  host.bind("Link.delete",
            [](Value obj) { std::cout << obj.get("Name").text() << " is deleted\n"; });

  {
    Value a = host.call("Link");
    Value b = host.call("Link");
    a.set("Name", "a");
    b.set("Name", "b");
    // Each now holds the other, so counting references alone would never free them.
    a.set("Next", b);
    b.set("Next", a);
    std::cout << "a and b hold each other; now their variables go\n";
  }

  host.writeClass("Link", R"(
    class Link < handle
    property Weight = 1
  )");
  std::cout << "the class file is edited, and a new Link has only a Weight\n"
            << host.display(host.call("Link"), "link");
}
