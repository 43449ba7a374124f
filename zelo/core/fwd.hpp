#pragma once

// The names and small enumerations that the core's interfaces use to speak of each other.

#include <cstdint>

namespace zelo {

class ZELClass;
class ZELClassInfo;
class ZELClient;
class ZELCustomConnector;
class ZELDataType;
class ZELDataTypePtr;
class ZELEnumInfo;
class ZELEventData;
class ZELEventInfo;
class ZELInterface;
class ZELInterfacePtr;
class ZELIterator;
class ZELMethodInfo;
class ZELMethodList;
class ZELMethodSignature;
class ZELMsgException;
class ZELPackage;
class ZELPropInfo;

/// Who may reach a member.
enum class MemberAccess : std::uint32_t { Public = 0, Protected = 1, Private = 2, None = 4 };

enum class ClassAccess : std::uint32_t { Public = 0, Protected = 1 };

/// Which links to other objects the instances of a class have.
enum class ZELConnectivity : std::uint32_t {
  None = 0,
  List = 1,    ///< A parent and one child.
  Leaf = 2,    ///< A parent and siblings.
  Tree = 3,    ///< A parent, siblings and children.
  Custom = 4,  ///< Kept by the class's ZELCustomConnector.
};

}  // namespace zelo
