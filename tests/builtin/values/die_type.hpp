#pragma once

#include <vector>

#include <boost/core/noncopyable.hpp>

#include <standin/embedding/value.hpp>
#include <tests/support/int_type.hpp>
#include <zelo/core/data_type.hpp>
#include <zelo/types/repository.hpp>

namespace zelo::test {

/// Registers, for as long as it lives, the data type "die": one of the numbers 1 to 3. Its default,
/// 0, is none of them, and fails to convert.
class DieType : ZELTypeConversion, boost::noncopyable {
 public:
  DieType() {
    ZELTypeRepository::addGlobalType(new Type);
    ZELTypeRepository::addConversion("any", "die", this);
  }
  ~DieType() override {
    removeConversion();
    ZELTypeRepository::removeGlobalType("die");
  }

  void removeConversion() { ZELTypeRepository::removeConversion("any", "die"); }

 private:
  struct Type final : IntType {
    char const* getName() const override { return "die"; }
    bool isPossibleValuesFinite() const override { return true; }
    Enumeration<ZELValue> getPossibleValues() const override {
      return enumerate(std::vector<ZELValue>{1, 2, 3});
    }
  };

  ZELValue convertToExternal(ZELValue value) const override {
    if (value.as<int>() == 0) standin::raiseError("test:notThrown", "The die has not been thrown.");
    return qvCreateDoubleScalar(value.as<int>());
  }
  ZELValue convertToInternal(ZELValue array) const override {
    return qvGetScalarInt(array.as<qvArray const*>());
  }
};

}  // namespace zelo::test
