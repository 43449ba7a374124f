// Argument lists into property/value pairs.
//
// A list is read twice. From its end, to see whether it falls into groups at all, and how many
// pairs they make; then from its start, to make them.

#include <string>

#include <zelo/builtin/handle/property_pairs/prop_value_pair.hpp>
#include <zelo/core/messages.hpp>

namespace zelo {
namespace {

using Arguments = std::span<qvArray const* const>;
using Pairs = std::vector<PropValuePairPtr>;

[[noreturn]] void raiseBadParamValuePairs() {
  raiseMessageError("VELKOR:class:BadParamValuePairs",
                    Message::ERR_ZELO_FINDOBJ_BAD_PARAMETER_VALUE_PAIRS);
}

// Accepts names that match the values either in number of elements or in columns. Two names go
// with a 3-by-2 cell, which has two columns. A 2-by-1 cell passes here as well, by its two
// elements, but appendCellPairs refuses it later, because it needs a column for each name.
std::size_t countCellPairs(qvArray const* names, qvArray const* values) {
  std::size_t const count = qvGetNumberOfElements(names);
  if (count != qvGetNumberOfElements(values) && count != qvGetN(values)) {
    raiseMessageError("VELKOR:class:ParamValueCellMismatch",
                      Message::ERR_ZELO_FINDOBJ_PARAMETER_VALUE_CELL_MISMATCH);
  }
  return count;
}

/// Raises VELKOR:class:BadParamValuePairs if an argument is left over.
std::size_t countPropValuePairs(Arguments unread) {
  // Looks back from the end of what is unread; distance 0 is the last argument. Beyond the start
  // it answers kQvNone, which matches no case below. That ends the loop over texts and makes a
  // lone argument without a name an error.
  auto const classFromEnd = [&](std::size_t distance) {
    return distance < unread.size() ? classOfArgument(unread[unread.size() - 1 - distance])
                                    : kQvNone;
  };

  std::size_t pairs = 0;
  // Each round takes one group off the end. The order of the tests matters: two cells in a row are
  // always names and values, so a name whose value is a cell is recognised only when no other cell
  // stands directly before that value.
  while (!unread.empty()) {
    qvArray const* const last = unread.back();
    std::size_t taken = 2;
    if (classFromEnd(0) == kQvCell && classFromEnd(1) == kQvCell) {
      pairs += countCellPairs(unread[unread.size() - 2], last);
    } else if (classFromEnd(0) == kQvStruct) {
      // After an odd number of texts the struct is the value of the last of them.
      std::size_t texts = 0;
      while (classFromEnd(texts + 1) == kQvChar) ++texts;
      // Texts before a struct pair up from the left. With 'a', 'b', s there are two texts: (2 + 1)
      // / 2 = 1 pair, and s adds its elements times its fields. With 'a', 'b', 'c', s there are
      // three: (3 + 1) / 2 = 2 pairs, and s is merely the value of 'c'.
      pairs += (texts + 1) / 2;
      if (texts % 2 == 0) pairs += qvGetNumberOfElements(last) * qvGetNumberOfFields(last);
      taken = texts + 1;
    } else if (classFromEnd(1) == kQvChar) {
      ++pairs;
    } else {
      raiseBadParamValuePairs();
    }
    unread = unread.first(unread.size() - taken);
  }
  return pairs;
}

ZELNameID nameIn(qvArray const* text) { return qvArrayToStdString(text).c_str(); }

void appendStructPairs(Pairs& pairs, qvArray const* fields) {
  // A pair for each field of each element, which is the product that countPropValuePairs has
  // added: a 1-by-2 struct array with three fields gives six pairs.
  for (std::size_t element = 0; element < qvGetNumberOfElements(fields); ++element) {
    for (int field = 0; field < qvGetNumberOfFields(fields); ++field) {
      pairs.push_back(std::make_unique<SimplePropValuePair>(
          qvGetFieldNameByNumber(fields, field), qvGetFieldByNumber_730(fields, element, field)));
    }
  }
}

// With three objects a values cell may have one row, shared by all, or three, one for each object.
void checkRowCount(qvArray const* values, std::size_t objectCount) {
  if (qvGetM(values) != objectCount && qvGetM(values) != 1) {
    raiseMessageError("VELKOR:class:ValueCellDimension",
                      Message::ERR_ZELO_FINDOBJ_VALUE_CELL_DIMENSIONS);
  }
}

void appendCellPairs(Pairs& pairs, qvArray const* names, qvArray const* values) {
  if (qvGetN(values) != qvGetNumberOfElements(names)) {
    raiseMessageError("VELKOR:class:ValueCellValue", Message::ERR_ZELO_FINDOBJ_VALUE_CELL_VALUE);
  }
  std::size_t const rows = qvGetM(values);
  for (std::size_t column = 0; column < qvGetN(values); ++column) {
    qvArray const* const name = qvGetCell_730(names, column);
    // A name cell that was never filled is null and counts as double, so the class test refuses it
    // before qvIsEmpty could see it.
    if (classOfArgument(name) != kQvChar || qvIsEmpty(name)) {
      raiseMessageError("VELKOR:class:EmptyParamCell", Message::ERR_ZELO_FINDOBJ_EMPTY_PARAM_CELL);
    }
    // A 0-by-2 values cell passes the checks on columns with two names, but has no value to give
    // them.
    if (rows == 0) raiseBadParamValuePairs();

    // Cells are stored column by column. With three rows, column 1 is the cells 3 to 5. The span
    // borrows the cell array's own storage, so that array must outlive the pair.
    Arguments const cells(qvGetData<qvArray const*>(values) + column * rows, rows);
    if (rows == 1) {
      pairs.push_back(std::make_unique<SimplePropValuePair>(nameIn(name), cells[0]));
    } else {
      pairs.push_back(std::make_unique<MultiPropValuePair>(nameIn(name), cells));
    }
  }
}

}  // namespace

void raiseInvalidArgumentPVP() {
  raiseMessageError("VELKOR:class:InvalidArgumentPVP",
                    Message::ERR_ZELO_FINDOBJ_INVALID_ARGUMENT_PARAMETER_VALUE_PAIRS);
}

// Counting comes first and raises if the list does not fall into groups, so no pair is made from
// such a list. The forward pass then meets the same groups: a text takes whatever follows it, and
// a cell is followed by its values cell.
Pairs parsePropValuePairs(Arguments arguments, std::size_t objectCount, bool checkValueRows) {
  std::size_t const count = countPropValuePairs(arguments);
  auto const next = [&] {
    if (arguments.empty()) raiseBadParamValuePairs();
    // exchange stores the shortened list and returns the old one, whose front is the argument
    // being taken.
    return std::exchange(arguments, arguments.subspan(1)).front();
  };

  Pairs pairs;
  pairs.reserve(count);
  // The count ends the loop, not the end of the list. A struct array without elements adds no
  // pairs, so one at the end may stay unread.
  while (pairs.size() < count) {
    qvArray const* const first = next();
    switch (classOfArgument(first)) {
      case kQvChar:
        pairs.push_back(std::make_unique<SimplePropValuePair>(nameIn(first), next()));
        break;
      case kQvStruct:
        appendStructPairs(pairs, first);
        break;
      case kQvCell: {
        qvArray const* const values = next();
        if (checkValueRows) checkRowCount(values, objectCount);
        appendCellPairs(pairs, first, values);
        break;
      }
      default:
        raiseInvalidArgumentPVP();
    }
  }
  return pairs;
}

}  // namespace zelo
