// What runs when a function of a file is called: its body, and around a constructor's body the
// steps that a parser of the language would put there.

#pragma once

#include <standin/drosk/file_module.hpp>
#include <standin/embedding/body.hpp>
#include <standin/embedding/language/declarations.hpp>

namespace standin {

/// Defines `function` by the bodies bound to `fullName` and, for a main function, to its file.
void defineFunction(FileFunction& function, Signature const& signature,
                    std::string const& fullName);

void defineConstructor(FileFunction& function, Signature const& signature,
                       std::string const& fullName, ClassDeclaration const& owner);

/// A function that takes and gives any number of values.
Code codeOf(Body body);

}  // namespace standin
