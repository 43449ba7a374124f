// The four listings of a class's members. Each shows what the public may see, and either prints the
// names or returns them.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/gateways/gateways.hpp>
#include <zelo/bridge/member_visibility.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/event_info.hpp>
#include <zelo/core/host_call.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/prop_info.hpp>
#include <zelo/host/drosk.hpp>
#include <zelo/host/sendra.hpp>

namespace zelo {
namespace {

using Names = std::vector<std::string>;

// What a listing is about. The name is kept even without a class, since the printed heading needs
// it.
struct Subject {
  std::string name;
  ZELClassI* cls;  ///< Null if the argument leads to no class.
};

struct Headings {
  Message some;
  Message none;
};

/// A text names the class, which is then used by name. Any other argument is of the class, which
/// is the one its objects were made with, whatever its file says now.
Subject classFromArgument(qvArray const* argument) {
  // Three cases: the text "geo.Circle" is looked up as a class name, an object leads to the class
  // it belongs to, and anything else, such as a double, gives its class name with a null class.
  bool const isName = qvIsChar(argument);
  std::string name = isName ? qvArrayToStdString(argument) : qvGetClassName(argument);
  ZELClassI* const cls = isName               ? useClassByName(ZELNameID(name.c_str()), true)
                         : omIsZELO(argument) ? lookupClassByName(name.c_str(), false)
                                              : nullptr;
  // The name is moved out only now, after the lookup above has read it.
  return {std::move(name), checkClassIfNotNull(cls, true)};
}

void print(Subject const& subject, Names const& names, Headings headings) {
  varnPrintf("%s", GetNewline());
  // An argument without a class and a class without visible members both arrive here as an empty
  // list, and get the same heading.
  if (names.empty()) {
    printCatalogMessage(headings.none, subject.name, subject.name);
  } else {
    printCatalogMessage(headings.some, subject.name);
  }
  varnPrintf("\n%s", GetNewline());
  for (std::string const& name : names) varnPrintf("    %s\n", name.c_str());
  if (!names.empty()) varnPrintf("%s", GetNewline());
}

// Gives an N-by-1 cell array of texts, 0-by-1 for no names. The holder owns the array while it is
// filled; release() then passes it to the caller.
qvArray* toColumn(Names const& names) {
  QvArrayHolder column(qvCreateCellMatrix_730(names.size(), 1));
  for (std::size_t i = 0; i < names.size(); ++i) {
    qvSetCell_730(column.get(), i, qvCreateString(names[i].c_str()));
  }
  return column.release();
}

/// A gateway around `collect(cls, argument)`, which gives the names.
template <class Collect>
void list(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs, Headings headings,
          Collect collect) {
  // The input check comes before prhs[0] is read. A null class skips `collect`, which may
  // therefore take its class by reference.
  requireOneInput(nlhs, nrhs);
  Subject const subject = classFromArgument(prhs[0]);
  Names const names = subject.cls ? collect(*subject.cls, prhs[0]) : Names();
  // With no output requested the names are printed and plhs is left alone.
  if (nlhs > 0) {
    plhs[0] = toColumn(names);
  } else {
    print(subject, names, headings);
  }
}

bool contains(Names const& names, char const* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

/// A class that is asked for by name also shows the abstract properties that nothing has filled in,
/// and a heterogeneous array those that each of its elements defines.
Names collectPropertyNames(ZELClassI& cls, qvArray const* argument) {
  Names names;
  bool const withAbstract = qvIsChar(argument) || qvIsHeterogeneousArray(argument);
  // Used for the class's properties and then for the object's dynamic ones, so both pass the same
  // public-access test and land in the same list.
  auto visitor = makeVisitor<ZELInterface*>([&](ZELInterface* property) {
    if (!isPropertyGettableByClient(ZELGetPublicClient(), cls.getName(), property, true)) return;
    ZELPropInfo const& info = *zeliToProp(property);
    // A concrete property is added at once. An abstract one also needs `withAbstract` and a name
    // not yet gathered: with "Area" already in the list, an abstract Area met later adds nothing.
    if (!info.isAbstract() || (withAbstract && !contains(names, info.getName()))) {
      names.emplace_back(info.getName());
    }
  });
  cls.visitProperties(&visitor);

  // Dynamic properties belong to a single object, so only a scalar argument is asked for them, and
  // not while that object is being destroyed.
  ZELInterface const* const object =
      qvIsScalar(argument) ? omGetFirstElementInterface(argument) : nullptr;
  if (object && !object->isBeingDestroyed()) {
    for (ZELInterfacePtr const& property : object->getDynamicProperties()) visitor.visit(property);
  }
  return names;
}

Names collectEventNames(ZELClassI& cls, qvArray const*) {
  Names names;
  auto visitor = makeVisitor<ZELEventInfo*>([&](ZELEventInfo const* event) {
    if (isEventVisibleToClient(ZELGetPublicClient(), cls.getName(), event)) {
      names.emplace_back(event->getName());
    }
  });
  cls.visitEvents(&visitor);
  return names;
}

Names collectSuperclassNames(ZELClassI& cls, qvArray const*) {
  Names names;
  for (Ancestor const& ancestor : cls.ancestry().hierarchy()) {
    // The hierarchy contains the class itself, which is no superclass of its own. Leaving out a
    // hidden class does not leave out the other entries.
    if (ancestor.cls != &cls && !ancestor.cls->isHidden()) names.emplace_back(ancestor.name.view());
  }
  return names;
}

// The two lists grow together: the name at a given index belongs to the value at that index.
struct EnumerationMembers {
  Names names;
  std::vector<QvArrayHolder> values;
};

/// False for a member that only repeats the value of an earlier one.
bool canonicalEnumerationMember(ZELEnumInfo& member, ZELClassI& cls) {
  // Compares the member's name with the one the class gives for its value. If Red and Crimson
  // share a value and the class answers Red, then Red passes and Crimson does not.
  return compareText(member.getName(), cls.getEnumerationNameString(member.getValue(), 0)) == 0;
}

EnumerationMembers collectEnumerationMembers(ZELClassI& cls, bool withAliases) {
  EnumerationMembers members;
  for (ZELInterfacePtr const& member : cls.getEnumerations()) {
    ZELEnumInfo& info = *zeliToEnum(member);
    if (withAliases || canonicalEnumerationMember(info, cls)) {
      members.names.emplace_back(info.getName());
      members.values.push_back(QvArrayHolder::sharedCopyOf(info.getValue()));
    }
  }
  return members;
}

// Joins the values with the vertcat that the host picks for them, so that a class's own version is
// honoured. `inputs` only borrows the arrays; `values` has to outlive the call.
qvArray* concatenate(std::vector<QvArrayHolder> const& values, ZELNameID const className) {
  std::vector<qvArray const*> inputs;
  for (QvArrayHolder const& value : values) inputs.push_back(value.get());
  int const count = static_cast<int>(inputs.size());

  Mfunction_handle* const vertcat = lookupFunctionBinding("vertcat", count, inputs.data());
  // Without a usable vertcat the result is a 0-by-1 array of the class, not an error.
  if (!vertcat || vertcat->as_error()) return omCreateZELOMatrix(0, 1, className);
  QvArrayHolder column;
  callHostFunction("vertcat", 1, column.slot(), count, inputs.data());
  return column && column->get_class_id() != kQvNone ? column.release() : nullptr;
}

}  // namespace

void listClassProperties(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  list(nlhs, plhs, nrhs, prhs,
       {Message::PROPERTIES_FUNCTION_LABEL, Message::PROPERTIES_FUNCTION_NO_PROPS_LABEL},
       collectPropertyNames);
}

void listClassEvents(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  list(nlhs, plhs, nrhs, prhs,
       {Message::EVENTS_FUNCTION_LABEL, Message::EVENTS_FUNCTION_NO_EVENTS_LABEL},
       collectEventNames);
}

void listSuperclasses(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  list(nlhs, plhs, nrhs, prhs,
       {Message::SUPERCLASSES_FUNCTION_LABEL, Message::SUPERCLASSES_FUNCTION_NO_SUPERS_LABEL},
       collectSuperclassNames);
}

// Does not go through list(), since it can return two outputs: the members, then their names.
void listEnumerations(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  requireOneInput(nlhs, nrhs, 2);
  Subject const subject = classFromArgument(prhs[0]);
  bool const isEnumeration = subject.cls && subject.cls->isEnumeration();
  // Aliases are gathered only when both outputs are requested, where the names can tell them
  // apart. With Red and Crimson of equal value, two outputs have two rows each, while one output
  // or a printout has Red alone.
  auto const members =
      isEnumeration ? collectEnumerationMembers(*subject.cls, nlhs == 2) : EnumerationMembers();
  if (nlhs == 0) {
    return print(
        subject, members.names,
        {Message::ENUMERATIONS_FUNCTION_LABEL, Message::ENUMERATIONS_FUNCTION_NO_ENUMS_LABEL});
  }
  // A class that is no enumeration, or no class at all, gives a 0-by-0 double here and a 0-by-1
  // cell array for the names.
  plhs[0] = isEnumeration ? concatenate(members.values, subject.cls->getName())
                          : qvCreateDoubleMatrix_730(0, 0);
  if (nlhs == 2) plhs[1] = toColumn(members.names);
}

}  // namespace zelo
