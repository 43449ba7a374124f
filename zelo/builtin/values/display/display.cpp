// The display of objects other than enumerations.
//
// One object shows its values, an array only the names of its properties. Reading a value can run
// any user code, which may delete the object and clear its class; so all that the heading needs of
// the class is taken first.

#include <algorithm>
#include <string>
#include <vector>

#include <zelo/builtin/handle/heterogeneous/common_superclass.hpp>
#include <zelo/builtin/values/display/display.hpp>
#include <zelo/builtin/values/display/layout.hpp>
#include <zelo/builtin/values/shown_properties.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/package.hpp>
#include <zelo/core/text.hpp>

namespace zelo {
namespace {

constexpr std::size_t kMostElementClassesShown = 3;

/// `text`, leading to the help on `topic` where the console shows hyperlinks.
std::string helpLink(std::string const& topic, std::string const& text) {
  return varnPrintfIsHot() ? hyperlink("help " + topic, text) : text;
}

std::string helpLink(std::string const& topic) { return helpLink(topic, topic); }

/// How a display names the class.
struct Heading {
  explicit Heading(ZELClass& cls)
      : name(helpLink(cls.getName().c_str())),
        suffix(cls.isHandle() ? " " + helpLink("handle") : ""),
        package(cls.getPackage() ? cls.getPackage()->getNameID() : ZELNameID()) {}

  void printPackage() const {
    if (!package.isNULL()) printLabel(Message::DISPLAY_PACKAGE_LABEL, package);
  }
  /// The same as the last line of a display.
  void printPackageLast() const {
    printPackage();
    if (!package.isNULL()) varnPrintf("\n");
  }

  std::string name;
  std::string suffix;
  ZELNameID package;
};

template <class... Args>
void printSectionLabel(Message label, Args const&... args) {
  varnPrintf("\n");
  printLabel(label, args...);
}

/// The value of `property`; none if it cannot be read, whatever the reason.
QvArrayHolder readForDisplay(ZELInterface* object, ZELInterface* property) {
  try {
    LanguageCallGuard const contexts;
    return QvArrayHolder::persistent(readPropertyAsArray(object, property).release());
  } catch (std::exception const&) {
    return {};
  }
}

/// A struct with a field for each shown property that can be read.
QvArrayHolder readShownValues(ZELInterface* object, ZELClass& cls) {
  std::vector<ZELInterfacePtr> const shown =
      DisplayVisitor(cls).visitDynamicProperties(*object).take();
  std::vector<ZELNameID> names;
  std::vector<char const*> fields;
  std::vector<QvArrayHolder> values;
  for (ZELInterfacePtr const& property : shown) {
    ZELNameID name(nameOfProperty(property));
    QvArrayHolder value = readForDisplay(object, property);
    if (!value) continue;
    fields.push_back(names.emplace_back(std::move(name)).c_str());
    values.push_back(std::move(value));
  }

  int const count = static_cast<int>(fields.size());
  QvArrayHolder result(qvCreateStructMatrix_730(1, 1, count, fields.data()));
  for (int i = 0; i < count; ++i) qvSetFieldByNumber_730(result.get(), 0, i, values[i].release());
  return result;
}

/// Whether a handle shows as deleted: its end has begun.
bool isShownAsDeleted(ZELInterface const& object, bool isHandle) {
  return isHandle && object.isBeingDestroyed();
}

void displayScalar(qvArray const* objects, ZELClass& cls) {
  Heading const heading(cls);
  bool const isHandle = cls.isHandle();
  ZELInterfacePtr const object = omGetFirstElementInterface(objects);
  auto const printGone = [&](Message label) {
    printLabel(label, heading.name, heading.suffix);
    printSpacing();
  };
  if (!object) return printGone(Message::DISPLAY_EMPTY_OBJECT);
  if (isShownAsDeleted(*object, isHandle)) return printGone(Message::DISPLAY_DELETED_HANDLE);

  QvArrayHolder const values = readShownValues(object, cls);
  // A get method may have deleted the object: then it is gone, whatever was read before.
  if (isShownAsDeleted(*object, isHandle)) return printGone(Message::DISPLAY_DELETED_HANDLE);
  bool const hasValues = qvGetNumberOfFields(values.get()) > 0;
  qvArray const* const data = omGetUnderlyingArray(objects);
  if (!hasValues && data == objects) {
    printLabel(Message::DISPLAY_OBJECT_WITH_NO_PROPS, heading.name, heading.suffix);
    return heading.printPackageLast();
  }

  varnPrintf("  %s%s\n", heading.name.c_str(), heading.suffix.c_str());
  heading.printPackage();
  if (hasValues) {
    printSectionLabel(Message::DISPLAY_PROPERTIES_LABEL);
    callDisp(values.get());
  }
  if (data != objects) {
    printSectionLabel(Message::DISPLAY_BUILTIN_DATA_LABEL, qvGetClassName(data));
    callDisp(data);
  }
}

std::string heterogeneousLabel() {
  return helpLink(heterogeneousHandleClassID().c_str(),
                  formatCatalogMessage(Message::DISPLAY_HETEROGENEOUS_LABEL));
}

/// Such as "(Circle, Square, Line, ...)".
std::string elementClassList(qvArray const* objects) {
  std::vector<std::string> names;
  collectElementClassNames(objects, names);
  std::string list;
  for (std::size_t i = 0; i < std::min(names.size(), kMostElementClassesShown); ++i) {
    list += (i > 0 ? ", " : "") + helpLink(names[i]);
  }
  return "(" + list + (names.size() > kMostElementClassesShown ? ", ...)" : ")");
}

void displayArrayWithoutProperties(qvArray const* objects, Heading const& heading) {
  std::string const size = sizeTextOf(objects);
  if (qvIsEmpty(objects)) {
    printLabel(Message::DISPLAY_EMPTY_ARRAY_WITH_NO_PROPS, size, heading.name, heading.suffix);
  } else if (qvIsHeterogeneousArray(objects)) {
    printLabel(Message::DISPLAY_HET_ARRAY_WITH_NO_PROPS, size, heterogeneousLabel(), heading.name,
               elementClassList(objects), heading.suffix);
  } else {
    printLabel(Message::DISPLAY_ARRAY_WITH_NO_PROPS, size, heading.name, heading.suffix);
  }
  heading.printPackageLast();
}

void displayArray(qvArray const* objects, ZELClass& cls) {
  Heading const heading(cls);
  std::vector<ZELInterfacePtr> const properties =
      DisplayVisitor(cls, qvIsHeterogeneousArray(objects)).take();
  if (properties.empty()) return displayArrayWithoutProperties(objects, heading);

  std::string const size = sizeTextOf(objects);
  if (qvIsEmpty(objects)) {
    printLabel(Message::DISPLAY_EMPTY_ARRAY_WITH_PROPERTIES, size, heading.name, heading.suffix);
  } else if (qvIsHeterogeneousArray(objects)) {
    varnPrintf("  %s %s %s %s%s\n", size.c_str(), heterogeneousLabel().c_str(),
               heading.name.c_str(), elementClassList(objects).c_str(), heading.suffix.c_str());
  } else {
    varnPrintf("  %s %s%s\n", size.c_str(), heading.name.c_str(), heading.suffix.c_str());
  }
  heading.printPackage();
  printSectionLabel(Message::DISPLAY_PROPERTIES_LABEL);
  for (ZELInterfacePtr const& property : properties) {
    varnPrintf("    %s\n", nameOfProperty(property));
  }
  varnPrintf("\n");
}

}  // namespace

void displayObjectArray(ZELClient const* client, qvArray const* objects, char const* name) {
  ZELClassI* const cls = lookupClassByName(qvGetClassName(objects), /*load=*/true);
  if (!cls) {
    raiseMessageError("VELKOR:class:InvalidClassInDisplay",
                      Message::ERR_ZELO_DISPLAY_INVALID_CLASS);
  }
  if (cls->isEnumeration()) return displayEnumerationArray(objects, *cls, orEmpty(name));

  qvIsScalar(objects) ? displayScalar(objects, *cls) : displayArray(objects, *cls);
  if (varnPrintfIsHot()) printClassLinks(client, objects, orEmpty(name));
  printSpacing();
}

void omDisp(qvArray const* objects) { displayObjectArray(getCallingClient(), objects, nullptr); }

}  // namespace zelo
