/*
 * Fills a module from its file. The first keyword decides: a function file defines the module's
 * main function, while a class file is parsed whole and then replayed through the class builder,
 * which also defines a local function for each method that has a body. The builder is given
 * pointers into the parsed declaration, so that must outlive the replay.
 */
#include <fstream>
#include <iterator>

#include <standin/embedding/language/calls.hpp>
#include <standin/embedding/language/declarations.hpp>
#include <standin/embedding/language/functions.hpp>
#include <standin/embedding/language/reader.hpp>
#include <zelo/classdef/builder.hpp>

namespace standin {
namespace {

using zelo::ZELNameID;

char const* textOrNull(std::optional<std::string> const& text) {
  return text ? text->c_str() : nullptr;
}

char const* typeOrNull(Typed const& typed) {
  return typed.type.empty() ? nullptr : typed.type.c_str();
}

/// An argument list as the builder takes it.
struct Columns {
  // Both columns have one entry for each argument, with a null type where none is given. They
  // point into the list's strings, so the list must outlive them.
  explicit Columns(std::vector<Typed> const& list) : count(static_cast<int>(list.size())) {
    for (Typed const& each : list) {
      names.push_back(each.name.c_str());
      types.push_back(typeOrNull(each));
    }
  }

  int count;
  std::vector<char const*> names;
  std::vector<char const*> types;
};

/// One class on its way through the builder. It is discarded unless it gets to the end.
class ClassReplay {
 public:
  ClassReplay(FileModule& module, ClassDeclaration const& declaration)
      : module_(module),
        declaration_(declaration),
        class_(zelo::zeloVAPI_NewClass(module.get_path(), false)) {}
  ClassReplay(ClassReplay const&) = delete;
  ClassReplay& operator=(ClassReplay const&) = delete;
  // If run raises, complete_ is still false when this closes the class, and the builder is told to
  // discard it.
  ~ClassReplay() { zelo::zeloVAPI_DoneWithClassDef(class_, complete_); }

  void run() {
    for (SuperCall const& each : declaration_.superCalls) {
      zelo::zeloVAPI_NewIsaBaseClass(class_, each.superclass.c_str());
    }
    for (auto const& [name, value] : declaration_.attributes) {
      zelo::zeloVAPI_NewClassAttribute(class_, name.c_str(), value.c_str());
    }
    // Attributes follow their member at once, because adding them takes the name that the builder
    // returned for it. The overload of add chosen by the member's type also supplies the matching
    // attribute function.
    for (MemberDeclaration const& member : declaration_.members) {
      auto const added = std::visit([&](auto const& what) { return add(what); }, member.what);
      for (auto const& [name, value] : member.attributes) {
        added.addAttribute(class_, added.name, name.c_str(), value.c_str());
      }
    }
    complete_ = true;
  }

 private:
  struct Added {
    ZELNameID name;
    decltype(&zelo::zeloVAPI_NewPropAttribute) addAttribute;
  };

  Added add(PropertyDeclaration const& property) {
    return {zelo::zeloVAPI_NewProperty(class_, property.variable.name.c_str(),
                                       typeOrNull(property.variable),
                                       textOrNull(property.defaultValue), false, nullptr, nullptr),
            zelo::zeloVAPI_NewPropAttribute};
  }

  Added add(MethodDeclaration const& method) {
    Signature const& signature = method.signature;
    std::string const functionName = declaration_.name + '.' + signature.name;
    // A method with only a signature is still declared to the builder below, but no local function
    // is defined for it.
    if (!method.signatureOnly) define(module_.local(functionName), signature);
    Columns inputs(signature.inputs);
    Columns outputs(signature.outputs);
    return {zelo::zeloVAPI_NewMethod(class_, signature.name.c_str(), functionName.c_str(),
                                     method.signatureOnly, outputs.count, outputs.types.data(),
                                     inputs.count, inputs.types.data(), outputs.names.data(),
                                     inputs.names.data()),
            zelo::zeloVAPI_NewMethodAttribute};
  }

  Added add(EventDeclaration const& event) {
    return {zelo::zeloVAPI_NewEvent(class_, event.name.c_str(), nullptr),
            zelo::zeloVAPI_NewEventAttribute};
  }

  Added add(EnumDeclaration const& member) {
    return {
        zelo::zeloVAPI_NewEnumeration(class_, member.name.c_str(), textOrNull(member.arguments)),
        zelo::zeloVAPI_NewEnumAttribute};
  }

  void define(FileFunction& function, Signature const& signature) const {
    // Bodies are looked up under the name that the builder holds for the class, not the declared
    // one. The parentheses matter: they make a string first, whereas adding '.' to a char pointer
    // would only move the pointer.
    std::string const fullName = class_.c_str() + ('.' + signature.name);
    // The method named like the class is its constructor, which needs the whole declaration for
    // its superclass calls.
    if (signature.name == declaration_.name) {
      defineConstructor(function, signature, fullName, declaration_);
    } else {
      defineFunction(function, signature, fullName);
    }
  }

  FileModule& module_;
  ClassDeclaration const& declaration_;
  ZELNameID class_;
  bool complete_ = false;
};

}  // namespace

std::string readText(char const* file) {
  // Binary mode keeps the bytes as they are, with no translation of line ends.
  std::ifstream in(file, std::ios::binary);
  if (!in) raiseError("standin:cannotRead", std::string("Cannot read ") + file + '.');
  return {std::istreambuf_iterator<char>(in), {}};
}

void readModule(FileModule& module) {
  std::string const file = module.get_path();
  std::string const text = readText(file.c_str());
  if (declaresClass(text)) {
    // Declared first so that it ends last: the temporary ClassReplay closes its class at the end
    // of its own line, while the statement's contexts still exist.
    Statement const statement;
    ClassDeclaration const declaration = parseClassFile(text, file);
    ClassReplay(module, declaration).run();
  } else {
    defineFunction(module.main(), parseFunctionFile(text, file),
                   module.prefix() + module.get_name());
  }
}

}  // namespace standin
