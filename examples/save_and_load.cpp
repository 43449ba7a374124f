// save_and_load save|load FILE: one process saves two friends, and another meets them again.

#include <iostream>
#include <string_view>

#include <standin/embedding/host.hpp>
#include <standin/embedding/saving.hpp>

using standin::Value;

// Saves a lion and a zebra that are each other's friend, or loads them and follows the links
// around to show that the ring is intact. A first argument other than "save" means load.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: save_and_load save|load FILE\n";
    return 2;
  }
  standin::Host host;
  host.addPath(standin::Folder(std::filesystem::absolute("classes")));

  if (std::string_view(argv[1]) == "save") {
    Value lion = host.call("zoo.Lion");
    Value zebra = host.call("zoo.Zebra");
    lion.set("Name", "Leo");
    zebra.set("Name", "Zoe");
    lion.set("Friend", zebra);
    zebra.set("Friend", lion);
    // Only the lion is passed; the zebra is reached through Friend.
    standin::save(argv[2], {lion});
    std::cout << "saved Leo, and so his friend\n";
  } else {
    // One value was saved, so the lion is at index 0.
    Value const lion = standin::load(argv[2])[0];
    Value const zebra = lion.get("Friend");
    std::cout << "loaded " << lion.get("Name").text() << ", whose friend is the "
              << zebra.className() << ' ' << zebra.get("Name").text() << ", whose friend is "
              << (zebra.get("Friend") == lion ? "that very lion" : "somebody else") << '\n';
  }
}
