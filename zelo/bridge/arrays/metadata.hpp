// When the language names a class, a property or a method, the host holds a metadata array for it:
// a 1-by-1 array of our opaque type whose one element owns a record. Records refer to classes by
// name, so they outlive any number of redefinitions.

#pragma once

#include <memory>
#include <utility>

#include <zelo/core/memory.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

class OpaqueMetaData : public HostAllocated {
 public:
  explicit OpaqueMetaData(ZELNameID className) : className_(std::move(className)) {}
  virtual ~OpaqueMetaData() = default;

  /// Whether both records are of one kind and stand for the same class, and, where their kind
  /// asks for it, for the same member.
  bool isEqual(OpaqueMetaData const& other) const;

  /// The name of the property or method; the null name for a class.
  virtual ZELNameID const& getMemberName() const;

  ZELNameID const& getClassName() const { return className_; }

 private:
  /// Whether `other`, a record of the same kind and class, stands for the same member as this.
  virtual bool isSameMember(OpaqueMetaData const& other) const {
    return getMemberName() == other.getMemberName();
  }

  ZELNameID className_;
};

class OpaqueClassMetaData final : public OpaqueMetaData {
 public:
  using OpaqueMetaData::OpaqueMetaData;
};

class OpaquePropertyMetaData final : public OpaqueMetaData {
 public:
  OpaquePropertyMetaData(ZELNameID className, ZELNameID propertyName)
      : OpaqueMetaData(std::move(className)), propertyName_(std::move(propertyName)) {}

  ZELNameID const& getMemberName() const override { return propertyName_; }

 private:
  ZELNameID propertyName_;
};

/// New metadata arrays, which the caller owns.
qvArray* createMetaDataArray(std::unique_ptr<OpaqueMetaData> record);
qvArray* createPropertyMetaDataArray(ZELNameID const& className, ZELNameID const& propertyName);

/// Null unless the class or its file exists; the file is not loaded. A user error on the way
/// becomes a warning.
qvArray* createClassMetaDataArray(char const* className);

/// The record of a metadata array. Null for any other array, and for a deep copy of one.
OpaqueMetaData* getMetaDataRecord(qvArray const* array);

/// The names in that record, good as long as the array is; the null name where there is none.
ZELNameID const& getOpaqueMetaDataClassName(qvArray const* array);
ZELNameID const& getOpaqueMetaDataMemberName(qvArray const* array);

}  // namespace zelo
