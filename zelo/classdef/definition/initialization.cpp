#include <memory>

#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classdef/definition/folder_methods.hpp>
#include <zelo/classdef/definition/initialization.hpp>
#include <zelo/classdef/errors.hpp>
#include <zelo/classdef/members/constructors.hpp>
#include <zelo/classdef/members/destructor.hpp>
#include <zelo/classdef/members/enum_info.hpp>
#include <zelo/classdef/members/event_info.hpp>
#include <zelo/classdef/members/prop_info.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>

namespace zelo {
namespace {

bool endsWith(ParameterList const& list, ZELNameID const& name) {
  return !list.names.empty() && list.names.back() == name;
}

std::unique_ptr<ZELMethodSignature> signatureOf(MethodRecord const& record) {
  std::unique_ptr<ZELMethodSignature> signature(ZELMethodSignature::createMethodSignature());
  ParameterList const& inputs = record.inputs;
  for (std::size_t i = 0; i < inputs.types.size(); ++i) {
    inputs.names.empty() ? signature->addInput(inputs.types[i])
                         : signature->addNamedInput(inputs.types[i], inputs.names[i]);
  }
  if (endsWith(inputs, knownName<"varargin">())) signature->setVarargin();

  ParameterList const& outputs = record.outputs;
  for (std::size_t i = 0; i < outputs.types.size(); ++i) {
    outputs.names.empty() ? signature->addOutput(outputs.types[i])
                          : signature->addNamedOutput(outputs.types[i], outputs.names[i]);
  }
  if (endsWith(outputs, knownName<"varargout">())) signature->setVarargout();
  return signature;
}

/// `members` are the class's own meta-objects of one kind, which are in the order of `records`.
template <class Record>
void applyMemberAttributes(RecordList<Record> const& records, ZELIterator const& members) {
  for (Record const& record : records) applyAttributes(record.attributes, *members.nextElement());
}

class ClassInitializer {
 public:
  ClassInitializer(MDefinedClassInfo& info, ZELClassI& cls)
      : info_(info), records_(info.records()), cls_(cls) {}

  void run() {
    applyAttributes(records_.classAttributes(), *cls_.metaClassObject());
    addSuperclasses();
    if (!info_.isHandle() && !records_.eventRecords().empty()) {
      raiseMessageError("VELKOR:class:nonHandleClassWithEvents",
                        Message::ERR_ZELO_NON_HANDLE_CLASS_WITH_EVENTS, cls_.getName());
    }
    // Members without any data can only be told apart by their identity.
    if (isPureEnumeration()) info_.setHandle(true);
    addProperties();
    addMethods();
    addEvents();
    addEnumerations();
  }

 private:
  bool isPureEnumeration() const {
    return info_.isEnumeration() && records_.superclassNames().empty();
  }

  void addSuperclasses() {
    // One use of them all, which the superclasses' own builds join: a file that two of them share
    // is told of once.
    ClassUse const use;
    bool first = true;
    for (ZELNameID const& name : records_.superclassNames()) {
      ZELClass& superclass = addSuperclass(name);
      if (std::exchange(first, false)) info_.setHandle(superclass.isHandle());
      if (superclass.isHandle() != info_.isHandle())
        raise(InconsistentSuperclassHandleMsgException());
      inheritConnectivity(superclass.getConnectivity());
    }
  }

  ZELClass& addSuperclass(ZELNameID const& name) {
    if (name == cls_.getName()) raise(RecursiveDefinitionMsgException(name));
    useClassByName(name, true);
    cls_.addSuperclass(name, /*noOwnData=*/name == knownName<"handle">());
    return *findDefinedClass(name);
  }

  void inheritConnectivity(ZELConnectivity inherited) {
    if (info_.getConnectivity() == ZELConnectivity::None) {
      info_.setConnectivity(inherited);
    } else if (inherited != ZELConnectivity::None && inherited != info_.getConnectivity()) {
      raise(InconsistentSuperclassConnectivity());
    }
  }

  void addProperties() {
    for (PropertyRecord const& record : records_.propertyRecords()) {
      cls_.addProperty(new MPropInfo(record, info_));
    }
    applyMemberAttributes(records_.propertyRecords(), cls_.getProperties());
  }

  void addMethods() {
    MethodNames declaredNames;
    for (MethodRecord const& record : records_.methodRecords()) {
      cls_.addMethod(makeMethod(record).release());
      declaredNames.insert(record.name);
    }
    applyMemberAttributes(records_.methodRecords(), cls_.getMethods());

    if (info_.getClassFileHandle().inClassFolder())
      collectFolderMethods(info_, cls_, declaredNames);
    if (info_.areClassFunctionsAllowed()) collectClassFunctions(info_, cls_, declaredNames);
  }

  std::unique_ptr<MMethodInfo> makeMethod(MethodRecord const& record) const {
    MethodSource const source{info_, record.name, record.functionName, record.signatureOnly};
    if (record.name == knownName<"delete">() && info_.isHandle() &&
        record.inputs.names.size() == 1 && record.outputs.names.empty()) {
      return std::make_unique<MDestructorMI>(source, signatureOf(record));
    }
    if (record.name != records_.className())
      return std::make_unique<MMethodInfo>(source, signatureOf(record));
    if (isPureEnumeration()) return std::make_unique<MPureEnumConstructorMI>(source);
    if (info_.isEnumeration()) return std::make_unique<MEnumConstructorMI>(source);
    return std::make_unique<MConstructorMI>(source, signatureOf(record));
  }

  void addEvents() {
    for (EventRecord const& record : records_.eventRecords())
      cls_.addEvent(new MEventInfo(record.name));
    applyMemberAttributes(records_.eventRecords(), cls_.getEvents());
  }

  void addEnumerations() {
    RecordList<EnumerationRecord> const& members = records_.enumerationRecords();
    if (info_.isEnumeration() && members.empty()) {
      raiseMessageError("VELKOR:class:noEnum", Message::ERR_ZELO_NO_ENUMERATION_IN_ENUMERABLE,
                        cls_.getName());
    }
    if (!info_.isEnumeration() && !members.empty()) {
      raiseMessageError("VELKOR:class:noEnumAttribute", Message::ERR_ZELO_NO_ENUMERATION_ATTRIBUTE,
                        cls_.getName());
    }
    for (EnumerationRecord const& record : members) {
      cls_.addEnumeration(new MEnumInfo(record.name, record.argumentText, info_));
    }
    applyMemberAttributes(members, cls_.getEnumerations());
  }

  MDefinedClassInfo& info_;
  ClassRecords& records_;
  ZELClassI& cls_;
};

}  // namespace

void buildClassFromRecords(MDefinedClassInfo& info, ZELClassI& cls) {
  ClassInitializer(info, cls).run();
}

}  // namespace zelo
