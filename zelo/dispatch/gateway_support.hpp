#pragma once

// What the dispatcher's built-in functions have in common.

#include <limits>
#include <string>
#include <vector>

#include <zelo/core/array_holder.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {

inline constexpr int kAnyCount = std::numeric_limits<int>::max();

/// Raises the host's standard error for the first count that is out of its range.
inline void checkArgumentCounts(int nlhs, int maxOutputs, int nrhs, int minInputs, int maxInputs) {
  if (nlhs > maxOutputs) qvErrMsg(kQvTooManyOutputs);
  if (nrhs > maxInputs) qvErrMsg(kQvTooManyInputs);
  if (nrhs < minInputs) qvErrMsg(kQvTooFewInputs);
}

/// Raises `error` for anything but a char array.
inline std::string textArgument(qvArray const* argument, qvStandardError error) {
  if (!qvIsChar(argument)) qvErrMsg(error);
  return qvArrayToStdString(argument);
}

/// The function whose code has called the built-in function, else that of the command line.
inline Mfh_VELKOR_fn& callingFunction() {
  Mfh_VELKOR_fn* const function = Mdispatcher::pDMain->GetCurrentlyExecutingFunctionNotBuiltin();
  return function ? *function : *Mdispatcher::pDMain->get_top_level_function();
}

/// A new n-by-1 cell.
inline qvArray* createTextColumn(std::vector<char const*> const& texts) {
  QvArrayHolder column(qvCreateCellMatrix_730(texts.size(), 1));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    qvSetCell_730(column.get(), i, qvCreateString(texts[i]));
  }
  return column.release();
}

}  // namespace zelo
