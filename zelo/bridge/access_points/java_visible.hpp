#pragma once

namespace zelo {

/// Defines JavaVisible, the handle class whose method `java` asks the host's Java hook.
void registerJavaVisibleClass();

}  // namespace zelo
