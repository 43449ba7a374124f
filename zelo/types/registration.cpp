#include <zelo/core/package.hpp>
#include <zelo/types/registration.hpp>

namespace zelo {

void addDataType(std::unique_ptr<ZELDataType> type, ZELPackage* package) {
  if (package) {
    package->addType(type.release());
  } else {
    ZELTypeRepository::addGlobalType(type.get());
    static_cast<void>(type.release());
  }
}

ConversionRegistration::ConversionRegistration(ZELNameID representation, ZELNameID type,
                                               ZELTypeConversion& conversion)
    : representation_(std::move(representation)), type_(std::move(type)), conversion_(conversion) {
  ZELTypeRepository::addConversion(representation_, type_, &conversion_);
}

ConversionRegistration::~ConversionRegistration() {
  if (ZELTypeRepository::getConversion(representation_, type_) == &conversion_) {
    ZELTypeRepository::removeConversion(representation_, type_);
  }
}

}  // namespace zelo
