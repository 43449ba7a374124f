// A class from a file (classes/Account.vk), driven as a host's language would drive it.

#include <iostream>

#include <standin/embedding/host.hpp>

using standin::Value;

int main() {
  standin::Host host;
  host.addPath(standin::Folder(std::filesystem::absolute("classes")));

  // The stand-in has no interpreter: the file declares the methods, and C++ gives them bodies.
  host.bind("Account.Account", [](Value& obj, Value owner) { obj.set("Owner", owner); });
  host.bind("Account.withdraw", [&](Value obj, Value amount) {
    obj.set("Balance", obj.get("Balance").scalar() - amount.scalar());
    if (obj.get("Balance").scalar() < 0) host.call("notify", obj, "Overdrawn");
  });

  Value account = host.call("Account", "Ada");
  host.call("addlistener", account, "Overdrawn", host.function([](Value source) {
    std::cout << source.get("Owner").text() << " is overdrawn\n";
  }));
  host.call("withdraw", account, 30);
  std::cout << host.display(account, "account");

  try {
    account.set("Balance", 1e6);
  } catch (Quorvane::System::IUserException const& error) {
    std::cout << error.GetID() << ": " << error.GetMessageTxt() << '\n';
  }

  Value const metaClass = host.value("metaclass", account);
  for (Value const& property : metaClass.get("Properties").cells()) {
    std::cout << property.get("Name").text() << " has " << property.get("SetAccess").text()
              << " set access\n";
  }
}
