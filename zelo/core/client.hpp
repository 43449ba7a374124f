#pragma once

// Private and protected access is decided by who is asking: the client.

#include <utility>

#include <boost/core/noncopyable.hpp>

#include <zelo/core/fwd.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

/// The identity of calling code: the class that it belongs to. Every class object has one.
class ZELO_API ZELClient {
 public:
  /// Code outside every class.
  ZELClient() = default;
  explicit ZELClient(ZELNameID className) : className_(std::move(className)) {}

  /// The full name of the class; the null name for the public.
  ZELNameID const& getClassName() const { return className_; }

 private:
  ZELNameID className_;
};

/// The client that belongs to no class. It lasts as long as the process.
ZELO_API ZELClient const* ZELGetPublicClient();

/// Whether `client` is the class `className`.
ZELO_API bool ZELIsPrivateClient(ZELClient const* client, ZELNameID const& className);
/// Whether `client` is the class `className` or a loaded subclass of it.
ZELO_API bool ZELIsProtectedClient(ZELClient const* client, ZELNameID const& className);
/// Whether `client` may reach a member that `className` defines with `access`.
ZELO_API bool ZELDoesClientHaveAccess(ZELClient const* client, ZELNameID const& className,
                                      MemberAccess access);

/// ZELDoesClientHaveAccess, for the hot paths.
inline bool doesClientHaveAccess(ZELClient const* client, ZELNameID const& className,
                                 MemberAccess access) {
  return access == MemberAccess::Public || ZELDoesClientHaveAccess(client, className, access);
}

/// Whether the class of `client` is loaded and is, or derives from, `className`.
bool isClientSubclassOf(ZELClient const* client, ZELNameID const& className);

/// The client on whose behalf the current call runs; never null. Defined in zelo/bridge.
ZELClient const* getCallingClient();

/// Makes `client` the calling client for a scope, as seen by code that runs no deeper than
/// `depthOffset` dispatcher levels from here: 0 for native code, 1 for a function about to be
/// called.
class ZELO_API ZELClientContext : boost::noncopyable {
 public:
  ZELClientContext(ZELClient const* client, int depthOffset);
  ~ZELClientContext();
};

/// Makes the calls of native code run as the public for a scope.
class ZELO_API ZELPublicContext {
 public:
  ZELPublicContext();
  /// Each guard keeps the one entry that it pushed, so this copies nothing.
  ZELPublicContext& operator=(ZELPublicContext const& other);

 private:
  ZELClientContext context_;
};

}  // namespace zelo
