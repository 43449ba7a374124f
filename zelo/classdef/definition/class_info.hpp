#pragma once

// A class from a file comes into being in two stages. While the host parses the file, the builder
// fills this info's records. When the class is first used, initializeMClass turns the records into
// superclasses and members. From then on the info ties the class to its file, so that an edit can
// take effect as soon as nothing uses the class.

#include <boost/noncopyable.hpp>

#include <zelo/classdef/definition/records.hpp>
#include <zelo/classdef/files/class_file.hpp>
#include <zelo/classes/generic/generic_class.hpp>
#include <zelo/core/client.hpp>

namespace zelo {

class ZELClassI;

class MDefinedClassInfo final : public ZELGenericClassI {
 public:
  /// Describes the class `className`, which the file at `path` is about to define.
  MDefinedClassInfo(ZELNameID const& className, bool inClassFolder, char const* path);

  /// The name with its package.
  ZELNameID const& getClassName() const { return classFile_.className(); }
  /// The class, and its own code as a caller. Null until the class is first used.
  ZELClassI* getClass() const { return theClass_; }
  ZELClient const* getClient() const { return client_; }
  MClassFileHandle& getClassFileHandle() { return classFile_; }

  bool isBeingDefined() const { return beingDefined_; }
  void doneDefining() { beingDefined_ = false; }
  ClassRecords& records() { return records_; }
  void addSuperclassName(ZELNameID name);

  /// Whether `name` is a class function: a file of another class folder of the same name.
  bool hasFunctionInfo(char const* name) const;

  /// The class is neither cleared nor updated between a lock and its unlock.
  void lockClass() { ++lockCount_; }
  void unlockClass() { --lockCount_; }
  /// Also true while code of the class file runs.
  bool isLocked() const override;

  /// Set when an enumeration member is about to be made, until its constructor takes it. What that
  /// constructor gives is the member by definition, and asking the members which one it is would
  /// have the member compute itself.
  bool& makingMember() { return makingMember_; }

  /// Call the class's saveobj and loadobj, if it has them. Their errors become warnings.
  bool customSave(ZELInterfacePtr const& object, ZELValue& value, ZELDataTypePtr& type) override;
  void customLoad(ZELInterfacePtr& object, ZELValue value, ZELDataTypePtr const& type) override;

 private:
  static void initializeMClass(ZELGenericClass* info, ZELClass* cls, ZELClient const* client);

  ClassRecords records_;
  MClassFileHandle classFile_;
  ZELClassI* theClass_ = nullptr;
  ZELClient const* client_ = nullptr;
  int lockCount_ = 0;
  bool beingDefined_ = true;
  bool makingMember_ = false;
};

/// The info of `cls` if that comes from a file; else null, also for null.
MDefinedClassInfo* toMDefinedClassInfo(ZELClass const* cls);

/// Keeps a class from being cleared for a scope. Whatever calls the user's code from a member info
/// needs one: even a lookup by name clears a class whose file may have changed.
class MClassLock : boost::noncopyable {
 public:
  explicit MClassLock(MDefinedClassInfo& info) : info_(info) { info_.lockClass(); }
  ~MClassLock() { info_.unlockClass(); }

 private:
  MDefinedClassInfo& info_;
};

/// The value of an expression of the class's file, which is evaluated with the class's access.
/// The class must be locked.
QvArrayHolder evaluateInClass(MDefinedClassInfo& info, char const* text);

}  // namespace zelo
