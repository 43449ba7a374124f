// What the rest of the host, and tests, can put into the dispatcher.

#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <zelo/host/drosk.hpp>

namespace standin {

/// Adds a built-in function, for the life of the dispatcher. With class 0 it serves all arguments.
/// Otherwise it is an implementation for that built-in class and attribute word, and goes to the
/// object system, which must be attached.
Mfh_VELKOR_fn* addBuiltin(Mdispatcher& dispatcher, char const* name, qvGateway function,
                          int classID = 0, std::uint32_t attributes = Mtypeidx_attributes::kAny);

/// Has droLoadModuleForPackageOrClass call `load` the next time that it is asked for `name`.
void registerNativeModule(std::string name, std::function<void()> load);

/// While it lives, `function` is the executing function.
class CallFrame {
 public:
  /// Raises "VELKOR:recursionLimit".
  explicit CallFrame(Mfh_VELKOR_fn& function);
  CallFrame(CallFrame const&) = delete;
  CallFrame& operator=(CallFrame const&) = delete;
  ~CallFrame();

 private:
  droCallFrame frame_;
};

}  // namespace standin
