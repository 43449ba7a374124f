#pragma once

#include <memory>

#include <boost/core/noncopyable.hpp>

#include <zelo/types/repository.hpp>

namespace zelo {

/// Registers `type` with `package`, or globally if that is null.
void addDataType(std::unique_ptr<ZELDataType> type, ZELPackage* package = nullptr);

/// Keeps a converter in the repository for as long as it lives itself. A type that has been
/// defined anew meanwhile keeps the converter that it registered in its place.
class ConversionRegistration : boost::noncopyable {
 public:
  ConversionRegistration(ZELNameID representation, ZELNameID type, ZELTypeConversion& conversion);
  ~ConversionRegistration();

 private:
  ZELNameID representation_;
  ZELNameID type_;
  ZELTypeConversion& conversion_;
};

}  // namespace zelo
