// The built-in functions, by the file that defines them. The table in builtins.cpp checks their
// argument counts. Each returns its one output, unless it has the shape of a gateway.

#pragma once

#include <span>

#include <standin/qv/elements.hpp>

namespace standin::builtin {

using Inputs = std::span<qvArray const* const>;

// concatenate.cpp
ArrayPtr cat(Inputs in);
ArrayPtr horzcat(Inputs in);
ArrayPtr vertcat(Inputs in);

// convert.cpp
ArrayPtr convert(qvClassID target, Inputs in);
ArrayPtr makeStruct(Inputs in);
ArrayPtr fieldnames(Inputs in);

// display.cpp
ArrayPtr disp(Inputs in);
ArrayPtr display(Inputs in);

// shape.cpp
ArrayPtr transpose(Inputs in);
ArrayPtr ctranspose(Inputs in);
ArrayPtr permute(Inputs in);
ArrayPtr reshape(Inputs in);
ArrayPtr zeros(Inputs in);
void size(int nlhs, qvArray** plhs, Inputs in);
void sort(int nlhs, qvArray** plhs, Inputs in);

// subscripts.cpp
void subsref(int nlhs, qvArray** plhs, Inputs in);
/// A fourth input fills the gaps that growing the array leaves.
ArrayPtr subsasgn(Inputs in);

}  // namespace standin::builtin
