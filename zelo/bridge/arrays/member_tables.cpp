/*
 * Lists the methods or the public properties of a class as a cell matrix of texts. Both listings
 * first gather rows of strings, leaving out members that are not to be shown, and then hand them
 * to one function that lays them out. The method listing looks the class up afresh by name and
 * comes out empty on a user error; the property listing takes the class as it stands and adds the
 * dynamic properties of a single object.
 */
#include <string>
#include <string_view>
#include <vector>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/arrays/member_tables.hpp>
#include <zelo/bridge/arrays/metadata.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/bridge/user_errors.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/method_info.hpp>
#include <zelo/core/prop_info.hpp>

namespace zelo {
namespace {

/// The texts of one row, from `firstColumn` on.
using Row = std::vector<std::string>;

// Cells before `firstColumn` and after a row's last text stay unset. The caller must see that
// `firstColumn` plus the length of a row does not exceed `columnCount`. Without rows the matrix is
// 0 by `columnCount`.
qvArray* createTable(std::vector<Row> const& rows, std::size_t columnCount,
                     std::size_t firstColumn) {
  QvArrayHolder table(qvCreateCellMatrix_730(rows.size(), columnCount));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    std::size_t column = firstColumn;
    for (std::string const& text : rows[row]) {
      // Cells are numbered down the columns: with 3 rows, row 1 of column 2 is cell 1 + 2 * 3 = 7.
      qvSetCell_730(table.get(), row + column++ * rows.size(),
                    qvCreateStringFromNChars_730(text.data(), text.size()));
    }
  }
  return table.release();
}

// ---- Methods ----

/// "double x, y". The types of a class from a file say nothing, and are left out.
std::string describeArguments(Enumeration<ZELNameID> const& types,
                              Enumeration<ZELString> const& names, bool showTypes) {
  std::string text;
  // Empty for the first argument only; the exchange below leaves a comma for those that follow.
  char const* separator = "";
  for (ZELNameID const& type : types) {
    text += std::exchange(separator, ", ");
    if (showTypes && type != knownName<"any">()) text.append(type.view()).append(" ");
    if (names.hasMoreElements()) text += names.nextElement().view();
  }
  return text;
}

std::string describeOutputs(ZELMethodSignature const& signature, bool showTypes) {
  // Takes precedence over the listed outputs, whose types and names are then not shown.
  if (signature.isVarargout()) return "varargout";
  std::string const text =
      describeArguments(signature.getOutputTypes(), signature.getOutputNames(), showTypes);
  // Brackets appear from two outputs on: "double x", but "[double x, double y]".
  return signature.getNumOutputs() > 1 ? "[" + text + "]" : text;
}

std::string describeInputs(ZELMethodSignature const& signature, bool showTypes) {
  if (signature.getNumInputs() == 0) return {};
  return "(" + describeArguments(signature.getInputTypes(), signature.getInputNames(), showTypes) +
         ")";
}

std::vector<Row> describeMethods(ZELClassI& cls, bool staticOrSealedOnly) {
  bool const showTypes = !isMDefinedClass(&cls);
  std::vector<Row> rows;
  for (ZELInterfacePtr const& member : cls.getAllMethods(true)) {
    ZELMethodInfo const* const method = zeliToMethod(member);
    ZELMethodSignature const* const signature = method ? method->getMethodSignature() : nullptr;
    if (!signature || !method->isVisible()) continue;
    // With the flag set, either quality is enough to keep a method.
    if (staticOrSealedOnly && !method->isStatic() && !method->isSealed()) continue;
    // Asked of the member rather than taken from `cls`, since an inherited method can belong to
    // another class.
    std::string const owner = zeliClassOfMember(member)->getName().c_str();
    rows.push_back({method->isStatic() ? "Static" : "", describeOutputs(*signature, showTypes),
                    method->getName(), owner + "." + method->getName(),
                    describeInputs(*signature, showTypes)});
  }
  return rows;
}

/// The class as its file defines it now, finalised; null if there is none.
ZELClassI* loadCurrentClass(qvArray const* classArray) {
  // Only tells whether there is a class, loading it if need be. The result is not kept, because
  // the lookup by name below decides which class is described. Errors of the final check are
  // rethrown to the caller.
  if (!omGetArrayClass(classArray, true)) return nullptr;
  ZELNameID const& name = getOpaqueMetaDataClassName(classArray);
  return checkClassIfNotNull(useClassByName(name, true), true);
}

// ---- Properties ----

bool isShownToPublic(ZELPropInfo const* property) {
  // The null test lets callers pass the result of a cast unchecked.
  return property && property->getMemberGetAccess() == MemberAccess::Public &&
         property->isVisible() && !property->isGrandfathered();
}

std::vector<Row> describeProperties(ZELClassI& cls, qvArray const* array) {
  std::vector<Row> rows;
  std::string const prefix = std::string(cls.getUnqualifiedName()) + ".";
  auto visitor = makeVisitor<ZELPropInfo*>([&](ZELPropInfo const* property) {
    if (!isShownToPublic(property)) return;
    rows.push_back({"", property->getName(), prefix + property->getName()});
  });
  // Has to come before the visit, which reads the class's effective properties.
  cls.finalizeClass();
  cls.visitEffectiveProperties(&visitor);

  // Dynamic properties belong to one object, so an array of several elements shows just those of
  // its class. They are listed without the class prefix.
  if (ZELInterface const* object =
          qvIsScalar(array) ? omGetFirstElementInterface(array) : nullptr) {
    for (ZELInterfacePtr const& member : object->getDynamicProperties()) {
      ZELPropInfo const* const property = zeliToProp(member);
      if (isShownToPublic(property)) rows.push_back({"", property->getName(), property->getName()});
    }
  }
  return rows;
}

}  // namespace

qvArray* getClassMethodsCell(qvArray const* classArray, bool staticOrSealedOnly) {
  // The guard ends with the lambda, so the table is built outside it, from plain strings.
  auto const rows = unlessUserError(std::vector<Row>(), [&] {
    LanguageCallGuard const guard;
    ZELClassI* const cls = loadCurrentClass(classArray);
    return cls ? describeMethods(*cls, staticOrSealedOnly) : std::vector<Row>();
  });
  return createTable(rows, kMethodColumnCount, kMethodQualifiers);
}

qvArray* getPropertyNamesCell(qvArray const* array) {
  constexpr std::size_t kColumnCount = 5;
  constexpr std::size_t kFirstColumnSet = 1;
  ZELClassI* const cls = omGetArrayClass(array, false);
  // The three texts of a row fill columns 1 to 3, counted from 0, so columns 0 and 4 stay unset.
  // An unknown class gives a table of no rows and five columns.
  return createTable(cls ? describeProperties(*cls, array) : std::vector<Row>(), kColumnCount,
                     kFirstColumnSet);
}

}  // namespace zelo
