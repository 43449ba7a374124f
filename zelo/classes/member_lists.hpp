#pragma once

#include <vector>

#include <zelo/classes/member.hpp>
#include <zelo/core/interface.hpp>

namespace zelo {

/// The members of one kind that a class defines itself.
template <class MemberType>
struct MemberList {
  /// The meta.PropertyList or its like, a child of the meta.class object and the parent of the
  /// members' meta-objects. Null until finalisation begins.
  ZELInterfacePtr object;
  /// In the order in which they were added.
  std::vector<MemberType> members;

  /// Calls `visit` with each member that is alive. It may add members, but must not use its
  /// argument after that.
  template <class Visit>
  void forEach(Visit&& visit) const {
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].isAlive()) visit(members[i]);
    }
  }
};

struct MemberLists {
  MemberList<PropertyMember> propertyList;
  MemberList<MethodMember> methodList;
  MemberList<EventMember> eventList;
  MemberList<EnumMember> enumeratedValueList;
};

}  // namespace zelo
