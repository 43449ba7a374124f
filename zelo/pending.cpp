// Placeholders for what is not built yet.

#include <zelo/core/upcalls.hpp>

namespace zelo {

[[gnu::weak]] ZELClass* getFileWrapperClass() { return nullptr; }

}  // namespace zelo
