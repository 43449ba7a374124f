#include <zelo/core/class.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/context.hpp>
#include <zelo/core/upcalls.hpp>
#include <zelo/host/drosk/dispatcher.hpp>

namespace zelo {

ZELClient const* ZELGetPublicClient() { return getSystemContext().publicClient(); }

bool ZELIsPrivateClient(ZELClient const* client, ZELNameID const& className) {
  return client->getClassName() == className;
}

bool ZELIsProtectedClient(ZELClient const* client, ZELNameID const& className) {
  return ZELIsPrivateClient(client, className) || isClientSubclassOf(client, className);
}

bool ZELDoesClientHaveAccess(ZELClient const* client, ZELNameID const& className,
                             MemberAccess access) {
  switch (access) {
    case MemberAccess::Public:
      return true;
    case MemberAccess::Protected:
      return ZELIsProtectedClient(client, className);
    case MemberAccess::Private:
      return ZELIsPrivateClient(client, className);
    default:
      return false;
  }
}

bool isClientSubclassOf(ZELClient const* client, ZELNameID const& className) {
  if (client->getClassName().isNULL()) return false;
  ZELClass* const cls = findLoadedClass(client->getClassName());
  return cls && cls->isSubclass(className);
}

ZELClientContext::ZELClientContext(ZELClient const* client, int depthOffset) {
  Mdispatcher const* const dispatcher = Mdispatcher::pDMain;
  int const depth = dispatcher ? dispatcher->get_call_depth() + depthOffset : -1;
  getSystemContext().clients_.push_back({client, depth});
}

ZELClientContext::~ZELClientContext() { getSystemContext().clients_.pop_back(); }

ZELPublicContext::ZELPublicContext() : context_(ZELGetPublicClient(), 0) {}

ZELPublicContext& ZELPublicContext::operator=(ZELPublicContext const&) { return *this; }

}  // namespace zelo
