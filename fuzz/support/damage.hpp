#pragma once

#include <fuzz/support/samples.hpp>
#include <standin/embedding/saving.hpp>

namespace zelo::fuzz {

/// A sound save after the changes that `choices` ask for. Most leave the layout whole and change
/// what it says, so that a load gets far; some break the layout itself.
standin::SavedValues damage(standin::SavedValues const& saved, Choices& choices, Samples& samples);

}  // namespace zelo::fuzz
