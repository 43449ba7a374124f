#pragma once

#include <cstdarg>
#include <string>

namespace zelo {

/// Message `number` in the host's current language.
std::string formatMessageList(unsigned long number, std::va_list arguments);

}  // namespace zelo
