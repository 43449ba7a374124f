#pragma once

#include <zelo/core/interface.hpp>

namespace zelo {

/// Makes `listener` live as long as `source`, by adding it to a column of cells in the source's
/// hidden dynamic property "AutoListeners__". A property of that name which the user has added is
/// left alone, and the listener is then not kept.
void keepAutoListener(ZELInterface& source, ZELInterface* listener);

}  // namespace zelo
