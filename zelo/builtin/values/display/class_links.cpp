#include <string>

#include <zelo/bridge/member_visibility.hpp>
#include <zelo/builtin/values/display/layout.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/method_info.hpp>
#include <zelo/core/text.hpp>

namespace zelo {
namespace {

bool isMethodVisibleToClient(ZELClient const* client, ZELNameID const& className,
                             ZELMethodInfo const* method) {
  return method->isVisible() && doesClientHaveAccess(client, className, method->getMemberAccess());
}

template <class Info, bool (*isVisibleToClient)(ZELClient const*, ZELNameID const&, Info const*)>
struct CounterVisitor final : ZELVisitor<Info*> {
  CounterVisitor(ZELClient const* client, ZELNameID const& className)
      : client(client), className(className) {}

  bool visit(Info* member) override {
    bool const visible = isVisibleToClient(client, className, member);
    count += visible;
    return visible;
  }

  ZELClient const* client;
  ZELNameID className;
  std::size_t count = 0;
};

using MethodCounterVisitor = CounterVisitor<ZELMethodInfo, isMethodVisibleToClient>;
using EventCounterVisitor = CounterVisitor<ZELEventInfo, isEventVisibleToClient>;

/// What the links ask about. A heterogeneous array answers otherwise than its class does.
std::string linkArgument(qvArray const* objects, char const* name) {
  if (qvIsHeterogeneousArray(objects)) return *name ? name : orEmpty(ioGetArrayName(objects));
  return "'" + std::string(qvGetClassName(objects)) + "'";
}

}  // namespace

void printClassLinks(ZELClient const* client, qvArray const* objects, char const* name) {
  std::string const argument = linkArgument(objects, name);
  std::string line;
  auto const addLink = [&](std::string const& function, Message label) {
    line += line.empty() ? "  " : ", ";
    line += hyperlink(function + "(" + argument + ")", formatCatalogMessage(label));
  };

  if (ZELClass* const cls = ZELClass::getClass(qvGetClassName(objects))) {
    MethodCounterVisitor methods(client, cls->getName());
    EventCounterVisitor events(client, cls->getName());
    cls->visitMethods(&methods);
    cls->visitEvents(&events);
    if (methods.count > 0) addLink("methods", Message::DISPLAY_METHODS_TEXT);
    if (events.count > 0) addLink("events", Message::DISPLAY_EVENTS_TEXT);
    if (cls->getSuperclasses().hasMoreElements()) {
      addLink("superclasses", Message::DISPLAY_SUPERCLASSES_TEXT);
    }
  }
  varnPrintf("%s\n", line.c_str());
}

}  // namespace zelo
