/*
 * Checks the exact text that objects, arrays and enumerations print, down to the blank lines. The
 * fixture writes small classes into a host, and each test creates values of them and compares the
 * captured output. Two roads lead to the output: disp calls omDisp and gives the body alone, while
 * host.display also prints the variable's name in front. Settings such as the console's width,
 * compact format and hyperlinks are changed through the standin functions before the output is
 * made.
 */
#include <string>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <standin/sendra/control.hpp>
#include <standin/varn/control.hpp>
#include <tests/builtin/values/die_type.hpp>
#include <tests/support/raises.hpp>
#include <zelo/builtin/values/display/display.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

using standin::Value;
using standin::Values;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;

std::string const kDefaultObject = "method obj = getDefaultObject() [Static]";

struct Form {
  Value objects;
  std::string text;
};

class Display : public testing::Test {
 protected:
  Display() {
    // A and Name are to be shown. Secret, which has private read access, and Aside, which is
    // Hidden, are there to be left out.
    host.writeClass("pkg.S", R"(
      class S < handle
      property A = 1
      property Name = 'two'
      property Secret [GetAccess=private] = 3
      property Aside [Hidden] = 4)");
    host.writeClass("Bare", "class Bare");
    host.writeClass("pkg.Blank", "class Blank");
    host.writeClass("Shape", "class Shape < HeterogeneousHandle\n" + kDefaultObject);
    for (std::string const name : {"Dot", "Line", "Ring", "Box"}) {
      host.writeClass(name, "class " + name + " < Shape");
    }
    // The two names differ in length, so that the padding shows: Red is filled up to the five
    // characters of Green.
    host.writeClass("Tone", R"(
      class Tone [Enumeration] < int32
      method obj = Tone(varargin)
      super int32(varargin)
      enum Red(1)
      enum Green(2))");
  }

  // The elements come as expressions and are joined in one horzcat call, so that they may be of
  // different classes.
  Value row(std::vector<std::string> const& expressions) {
    Values parts;
    for (std::string const& expression : expressions) parts.push_back(host.evaluate(expression));
    return host.value("horzcat", parts);
  }

  /// Red and Green in turn.
  Value tones(std::vector<double> const& size) {
    std::vector<std::string> members;
    // An array of zeros of that size tells the number of elements, so the product need not be
    // worked out here. The members fill the result column by column: for 3x2, the first column is
    // Red, Green, Red and the second Green, Red, Green.
    for (std::size_t i = 0; i < host.value("zeros", Value::row(size)).count(); ++i) {
      members.push_back(i % 2 == 0 ? "Tone.Red" : "Tone.Green");
    }
    return host.value("reshape", row(members), Value::row(size));
  }

  std::string disp(Value const& objects) {
    omDisp(objects.array());
    return host.takeOutput();
  }

  void expectForms(std::vector<Form> const& forms) {
    for (Form const& form : forms) EXPECT_EQ(disp(form.objects), form.text);
  }

  standin::Host host;
};

TEST_F(Display, AVariableShowsItsNameClassAndPublicValues) {
  Value const s = host.value("pkg.S");
  // The names are aligned at their colons, to the longest one shown: "A" gets three more spaces
  // than "Name".
  EXPECT_EQ(host.display(s, "x"),
            "\nx = \n\n  pkg.S handle\n  Package: pkg\n\n  Properties:\n"
            "       A: 1\n    Name: 'two'\n\n");
  // Even code that may read Secret does not get it displayed.
  host.runAs("pkg.S", [&] { EXPECT_THAT(disp(s), testing::Not(HasSubstr("Secret"))); });
  host.call("delete", s);
  EXPECT_EQ(disp(s), "  deleted pkg.S handle\n\n\n");
}

TEST_F(Display, FormsOfOneObject) {
  // Both classes hand their arguments on to int8, so the object carries data of the built-in type.
  // Sized adds a property, which makes the display print both sections.
  std::string const passOn = "(varargin)\nsuper int8(varargin)\n";
  host.writeClass("Byte", "class Byte < int8\nmethod obj = Byte" + passOn);
  host.writeClass("Sized", "class Sized < int8\nmethod obj = Sized" + passOn + "property Unit = 2");
  host.writeClass("Open", "class Open < dynamicprops\nproperty A = 1");
  Value open = host.value("Open");
  host.call("addprop", open, "B");
  open.set("B", 2);

  // The matrix made by omCreateZELOMatrix is 1x1, but no object has been put into it, and so it
  // shows as empty. A dynamic property such as B follows those of the class. Byte([1 2]) is one
  // object with two numbers as its data, so no size is printed.
  expectForms({
      {host.value("Bare"), "  Bare with no properties.\n\n"},
      {host.value("pkg.Blank"), "  pkg.Blank with no properties.\n  Package: pkg\n\n\n"},
      {Value::adopt(omCreateZELOMatrix(1, 1, "pkg.S")), "  empty pkg.S handle\n\n\n"},
      {open, "  Open handle\n\n  Properties:\n    A: 1\n    B: 2\n\n"},
      {host.evaluate("Byte([1 2])"), "  Byte\n\n  int8 data:\n    1    2\n\n"},
      {host.evaluate("Sized(7)"),
       "  Sized\n\n  Properties:\n    Unit: 2\n\n  int8 data:\n    7\n\n"},
  });
}

TEST_F(Display, FormsOfArrays) {
  host.writeClass("Pet", "class Pet < HeterogeneousHandle\nproperty Age\n" + kDefaultObject);
  host.writeClass("Cat", "class Cat < Pet\nproperty Lives");
  host.writeClass("Dog", "class Dog < Pet");
  // Each element defines what the array's class leaves abstract.
  host.writeClass("Tool",
                  "class Tool < HeterogeneousHandle\nproperty Grip [Abstract]\n" + kDefaultObject);
  host.writeClass("Saw", "class Saw < Tool\nproperty Grip = 1");
  host.writeClass("Drill", "class Drill < Tool\nproperty Grip = 2");
  std::string const names = "  Package: pkg\n\n  Properties:\n    A\n    Name\n\n\n";
  // An array lists the names of its properties without values, and an empty array lists them too.
  // A heterogeneous array names its elements' classes once each, in the order they first appear:
  // Cat, Dog, Cat gives (Cat, Dog). After three classes, "..." stands for the rest. Lives is left
  // out because the common class Pet does not have it.
  expectForms({
      {row({"pkg.S()", "pkg.S()"}), "  1x2 pkg.S handle\n" + names},
      {host.value("pkg.S.empty"), "  0x0 empty pkg.S handle\n" + names},
      {row({"Bare()", "Bare()"}), "  1x2 Bare with no properties.\n\n"},
      {host.value("pkg.Blank.empty", 0, 3),
       "  0x3 empty pkg.Blank with no properties.\n  Package: pkg\n\n\n"},
      {row({"Cat()", "Dog()", "Cat()"}),
       "  1x3 heterogeneous Pet (Cat, Dog) handle\n\n  Properties:\n    Age\n\n\n"},
      {row({"Saw()", "Drill()"}),
       "  1x2 heterogeneous Tool (Saw, Drill) handle\n\n  Properties:\n    Grip\n\n\n"},
      {row({"Ring()", "Dot()", "Line()"}),
       "  1x3 heterogeneous Shape (Ring, Dot, Line) handle with no properties.\n\n"},
      {row({"Dot()", "Line()", "Ring()", "Box()"}),
       "  1x4 heterogeneous Shape (Dot, Line, Ring, ...) handle with no properties.\n\n"},
  });
}

TEST_F(Display, FormsWithHyperlinks) {
  auto const link = [](std::string const& command, std::string const& text) {
    return "<a href=\"velkor:" + command + "\">" + text + "</a>";
  };
  auto const help = [&](std::string const& topic) { return link("help " + topic, topic); };
  auto const links = [&](std::string const& argument) {
    return "  " + link("methods(" + argument + ")", "Methods") + ", " +
           link("events(" + argument + ")", "Events") + ", " +
           link("superclasses(" + argument + ")", "Superclasses") + "\n\n";
  };
  // This object and the next are made and prepared before the links are switched on. The deleted
  // one has no variable name, so its links take the class name in quotes.
  Value const deleted = host.value("Dot");
  host.call("delete", deleted);
  Value const mixed = row({"Dot()", "Line()"});
  // With a name attached, the links pass the variable itself instead of the quoted class.
  standin::setVariableName(mixed.array(), "shapes");
  // The constructor is the one method written here, and it is private. Other code sees no Methods
  // link for Closed, whereas code of the class does. As Closed is not a handle class, its footer
  // has neither Events nor Superclasses.
  host.writeClass("Closed", "class Closed\nmethod obj = Closed() [Access=private]");

  standin::setConsoleHot(true);
  expectForms({
      {deleted, "  deleted " + help("Dot") + " " + help("handle") + "\n\n" + links("'Dot'")},
      {host.value("Closed.empty"), "  0x0 empty " + help("Closed") + " with no properties.\n\n\n"},
      {host.evaluate("Tone.Red"), "    Red  \n\n"},
  });
  EXPECT_EQ(disp(mixed), "  1x2 " + link("help HeterogeneousHandle", "heterogeneous") + " " +
                             help("Shape") + " (" + help("Dot") + ", " + help("Line") + ") " +
                             help("handle") + " with no properties.\n" + links("shapes"));
  host.runAs("Closed", [&] {
    EXPECT_THAT(disp(host.value("Closed")),
                EndsWith("\n  " + link("methods('Closed')", "Methods") + "\n\n"));
  });
}

TEST_F(Display, TheCompactFormatLeavesOutTheSpacing) {
  standin::setCompactFormat(true);
  EXPECT_EQ(host.display(host.value("Bare"), "x"), "x = \n  Bare with no properties.\n");
}

TEST_F(Display, AValueThatCannotBeReadIsLeftOutAndTheRestKeepTheirNames) {
  // Declared before moody, so that the type is still registered when moody ends.
  test::DieType die;
  host.writeClass("Moody", R"(
    class Moody < handle
    property A = 1
    property B = 2
    property Roll [GetObservable] : die
    property C = 3
    method value = get.B(obj))");
  // Two properties cannot be read, for different reasons: B has a get method that raises an error,
  // and the default of Roll fails to convert. C comes after both and must still appear with its
  // own value, 3.
  host.bind("Moody.get.B", [] { standin::raiseError("test:refused", "No."); });
  Value const moody = host.value("Moody");
  std::vector<std::string> heard;
  for (std::string const event : {"PreGet", "PostGet"}) {
    host.call("addlistener", moody, "Roll", event,
              host.function([&heard, event] { heard.push_back(event); }));
  }
  std::string const readable = "  Moody handle\n\n  Properties:\n    A: 1\n    C: 3\n\n";
  EXPECT_EQ(disp(moody), readable);
  // Now Roll fails for want of a conversion instead of in it, and the display must look the same.
  die.removeConversion();
  EXPECT_EQ(disp(moody), readable);
  // There is one pair of events for each of the two displays. PostGet comes even though the read
  // itself failed.
  EXPECT_THAT(heard, ElementsAre("PreGet", "PostGet", "PreGet", "PostGet"));
}

TEST_F(Display, AnObjectThatAGetMethodDeletesShowsAsDeletedEvenWithoutItsClass) {
  host.writeClass("Fleeting", R"(
    class Fleeting < handle
    property A = 1
    property B
    property C = 3
    method value = get.B(obj))");
  host.bind("Fleeting.get.B", [&](Value obj) {
    host.call("delete", obj);
    // With its object deleted, the class can go as well, while the display is still in the middle
    // of reading. The text below needs the class name nevertheless.
    host.clearClasses();
    return 2;
  });
  // What was read before it went is not shown: the object is gone, as isvalid says.
  EXPECT_EQ(disp(host.value("Fleeting")), "  deleted Fleeting handle\n\n\n");
}

TEST_F(Display, AnArrayWithoutAClassIsRefused) {
  Value const classless = Value::adopt(omCreateZELOOpaqueMatrix(0, 0));
  EXPECT_THAT([&] { disp(classless); }, Raises("VELKOR:class:InvalidClassInDisplay"));
}

// Native code may put an object of another class into an array: the display reads nothing of the
// array's class in it, and so has no value to show.
TEST_F(Display, AStrangerInAnArrayIsNotReadForTheArraysClass) {
  // The classes differ in the number of properties: reading by Plain3's positions would go beyond
  // the single value that the stranger has.
  host.writeClass("Plain3", "class Plain3\nproperty A = 1\nproperty B = 2\nproperty C = 3");
  host.writeClass("Plain1", "class Plain1\nproperty Z = 'z'");
  Value const stranger = host.value("Plain1");
  Value array = Value::adopt(omCreateZELOMatrix(1, 1, "Plain3"));
  omSetArrayElement(array.array(), 0, omGetArrayElement(stranger.array(), 0));
  EXPECT_EQ(disp(array), "  Plain3 with no properties.\n\n");
}

TEST_F(Display, FormsOfEnumerations) {
  host.writeClass("pkg.Side", "class Side [Enumeration]\nenum Up\nenum Down");
  expectForms({
      {host.evaluate("Tone.Green"), "    Green\n\n"},
      {tones({3, 2}), "    Red      Green\n    Green    Red  \n    Red      Green\n\n"},
      {row({"pkg.Side.Up", "pkg.Side.Down"}), "    Up      Down\n\n"},
      {host.value("pkg.Side.empty", 0, 2), "  0x2 empty Side enumeration.\n\n"},
  });
}

TEST_F(Display, CharOfAnEnumerationNamesTheMemberOrTheSizeAndTheClass) {
  EXPECT_EQ(host.value("char", host.evaluate("Tone.Green")).text(), "Green");
  EXPECT_EQ(host.value("char", tones({1, 3})).text(), "1x3 Tone");

  // The size has 600 dimensions: 1, 3, then 597 ones and a 2. The last must not be 1, since
  // trailing dimensions of one are dropped. The text runs to 1199 characters before the class
  // name, and none may be cut off.
  std::vector<double> size(600, 1);
  size[1] = 3;
  size.back() = 2;
  std::string sized = "1x3";
  for (std::size_t i = 2; i + 1 < size.size(); ++i) sized += "x1";
  EXPECT_EQ(host.value("char", tones(size)).text(), sized + "x2 Tone");
}

TEST_F(Display, EnumerationsWrapToTheConsole) {
  Value const three = tones({1, 3});
  auto const atWidth = [&](int width, Value const& objects) {
    standin::setConsoleWidth(width);
    return disp(objects);
  };
  std::string const oneByOne =
      "  Columns 1 through 1\n\n    Red  \n\n  Columns 2 through 2\n\n    Green\n\n"
      "  Column 3\n\n    Red  \n\n";
  // A column takes nine characters, four of indent and five for the longest name. Three of them
  // make 27, which fits a width of 28 but not one of 27, so one character has to stay free. By the
  // same rule 18 has room for one column, not two, and a width of 2 still gets one.
  EXPECT_EQ(atWidth(28, three), "    Red      Green    Red  \n\n");
  EXPECT_EQ(atWidth(27, three),
            "  Columns 1 through 2\n\n    Red      Green\n\n  Column 3\n\n    Red  \n\n");
  EXPECT_EQ(atWidth(18, three), oneByOne);
  EXPECT_EQ(atWidth(2, three), oneByOne);
  // The 41 columns need 369 characters and would fit in 1000, yet they are wrapped: the width that
  // counts has an upper limit.
  EXPECT_THAT(atWidth(1000, tones({1, 41})), HasSubstr("  Columns 40 through 41\n"));
}

TEST_F(Display, EnumerationsOfMoreDimensionsComePageByPage) {
  // Each page has a heading with its own subscripts, and the third dimension runs faster than the
  // fourth.
  EXPECT_EQ(host.display(tones({1, 1, 2, 2}), "x"),
            "\nx(:,:,1,1) =\n\n    Red  \n\nx(:,:,2,1) =\n\n    Green\n\n"
            "x(:,:,1,2) =\n\n    Red  \n\nx(:,:,2,2) =\n\n    Green\n\n");

  // When the heading grows too long, the subscripts are shortened and the name stays whole.
  std::string const longName(2000, 'n');
  EXPECT_THAT(host.display(tones({1, 1, 2, 2}), longName),
              HasSubstr("\n" + longName + "(:,:,2,...) =\n"));
}

}  // namespace
}  // namespace zelo
