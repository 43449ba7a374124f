/*
 * Answers null for every name, and never calls the populate function.
 */
#include <zelo/core/generic.hpp>

namespace zelo {

ZELGenericPackage* ZELGenericPackage::createNewGenericPackage(ZELString const&, PopulateFcn) {
  return nullptr;
}

}  // namespace zelo
