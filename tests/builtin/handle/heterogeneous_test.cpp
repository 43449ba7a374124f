/*
 * Checks which class an array of mixed handle objects gets, and how that class changes as elements
 * are joined, assigned, removed or filled in by native code. The fixture builds a small tree: A, B
 * and Tolerant derive from the root R, A1 and A2 derive from A, and Other is a second root. Most
 * tests build an array from these and compare the text from kindOf, where brackets mark a
 * heterogeneous array. Object names, run together, show which elements ended up where.
 */
#include <tests/builtin/handle/handle_fixture.hpp>
#include <zelo/builtin/handle/heterogeneous/heterogeneous_array.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo::test {
namespace {

// One step of an index for subsref and subsasgn; several steps are joined with row(). Subscripts
// here count from 1, while Value::assign and Value::at count from 0, so element(2) and assign(1,
// ...) mean the same place.
Value level(char const* type, Value const& subs) {
  return Value::structure({{"type", type}, {"subs", subs}});
}
Value element(int number) { return level("()", Value::cell({number})); }

/// The class, in brackets if the array is heterogeneous.
std::string kindOf(Value const& array) {
  return qvIsHeterogeneousArray(array.array()) ? "[" + array.className() + "]" : array.className();
}

class Heterogeneous : public HandleFixture {
 protected:
  Heterogeneous() {
    writeRoot("R");
    writeRoot("Other");
    derive("A", "R");
    derive("B", "R");
    derive("A1", "A");
    derive("A2", "A");
    host.writeClass("Tolerant", R"(
      class Tolerant < R
      method obj = convert(className, value) [Static, Access=protected]
    )");
  }

  // Only R gets Name and Parts, so named() and namesOf() suit objects below R but not those of
  // Other.
  void writeRoot(std::string const& name) {
    host.writeClass(name, "class " + name + " < HeterogeneousHandle\n" +
                              (name == "R" ? "property Name\nproperty Parts\n" : "") +
                              "method obj = getDefaultObject() [Static]");
  }
  void derive(std::string const& name, std::string const& superclasses) {
    host.writeClass(name, "class " + name + " < " + superclasses);
  }

  /// Makes Both1 and Both2, which have two nearest superclasses in common.
  void deriveAmbiguousPair() {
    // A and B are each one step from both classes, so neither is the nearer common superclass.
    derive("Both1", "A & B");
    derive("Both2", "A & B");
  }

  /// An array that native code has filled with `objects` and an empty element, and then given its
  /// class.
  static Value filledByNativeCode(Values const& objects) {
    // One element more than there are objects: two objects give three elements, the last left
    // empty. The class is set after the filling because it is worked out from the elements
    // present, and this step raises if they do not fit together.
    Value array = Value::adopt(omCreateZELOOpaqueMatrix(1, objects.size() + 1));
    for (std::size_t i = 0; i < objects.size(); ++i) {
      omSetArrayElement(array.array(), i, omGetArrayElement(objects[i].array(), 0));
    }
    omSetClassOfHeterogeneousArray(array.array());
    return array;
  }
};

TEST_F(Heterogeneous, ConcatenationGivesTheMostSpecificCommonSuperclass) {
  Value const a = named("A", "a"), b = named("B", "b"), a1 = make("A1"), a2 = make("A2");
  EXPECT_EQ(kindOf(row(a, a)), "A");
  EXPECT_EQ(kindOf(row(a, b)), "[R]");
  EXPECT_EQ(kindOf(row(a1, a2)), "[A]");
  // The common class is A itself, yet the array counts as heterogeneous because one element is of
  // a subclass. Two plain A objects, as in the first check, give "A" without brackets.
  EXPECT_EQ(kindOf(row(a1, a)), "[A]");
  EXPECT_EQ(kindOf(row(row(a1, a2), a)), "[A]");
  EXPECT_EQ(kindOf(row(row(a1, a2), b)), "[R]");
  EXPECT_EQ(kindOf(row(Value::empty(), a, Value::empty(), "", a)), "A");
  EXPECT_EQ(namesOf(row(a, Value::empty(), b, a)), "aba");
  EXPECT_THAT(host.value("vertcat", a, b).size(), ElementsAre(2, 1));
  EXPECT_THAT(host.value("cat", 3, a, b).size(), ElementsAre(1, 1, 2));
}

TEST_F(Heterogeneous, TheNearestCommonSuperclassCountsTheFarthestPathToIt) {
  // A is one step from Both but two from Twig, so A1, one step from each, is the nearer.
  derive("Both", "A & A1");
  derive("Twig", "A1");
  // The farther of the two distances decides: for A it is max(1, 2) = 2, for A1 it is max(1, 1) =
  // 1. The second check swaps the operands, since their order must not matter.
  EXPECT_EQ(kindOf(row(make("Both"), make("Twig"))), "[A1]");
  EXPECT_EQ(kindOf(row(make("Twig"), make("Both"))), "[A1]");
}

TEST_F(Heterogeneous, HierarchiesWithoutOneAnswerAreRefused) {
  deriveAmbiguousPair();
  host.writeClass("TwoRoots",
                  "class TwoRoots < R & Other\nmethod obj = getDefaultObject() [Static]");
  EXPECT_EQ(kindOf(row(make("Both1"), make("A"))), "[A]");
  EXPECT_THAT([&] { row(make("Both1"), make("Both2")); },
              Raises("VELKOR:class:AmbiguousSuperclass"));
  // A root must define the default object before it can be made.
  host.writeClass("Bare", "class Bare < HeterogeneousHandle");
  EXPECT_THAT([&] { make("Bare"); }, Raises("VELKOR:class:abstract"));
  // A tie is a tie, even though A1 derives from A.
  derive("Over1", "A & A1");
  derive("Over2", "A & A1");
  EXPECT_THAT([&] { row(make("Over1"), make("Over2")); },
              Raises("VELKOR:class:AmbiguousSuperclass"));
  EXPECT_THAT([&] { row(make("TwoRoots"), make("A")); },
              Raises("VELKOR:class:MultipleInheritanceFromHeterogeneousHandle",
                     testing::HasSubstr("Class TwoRoots")));
}

TEST_F(Heterogeneous, AForeignValueGoesThroughConvert) {
  EXPECT_THAT([&] { row(make("A"), 5); },
              Raises("VELKOR:class:InvalidHeterogeneousConversion",
                     "Error converting from double:\nValues of class double cannot be converted "
                     "to A, which is the class of the array."));

  host.bind("Tolerant.convert", [&](Value className, Value value) {
    log += className.text() + ":" + value.className() + " ";
    // The result need not be of the class asked for: a B is accepted for Tolerant because both
    // derive from R. So 5 becomes "b" in its own place, giving "bt", and the later assignment of
    // an Other, which is not below R, is converted too and turns the array into "[R]".
    return named("B", "b");
  });
  Value x = named("Tolerant", "t");
  EXPECT_EQ(namesOf(row(5, x)), "bt");
  x.assign(1, make("Other"));
  EXPECT_EQ(namesOf(x), "tb");
  EXPECT_EQ(kindOf(x), "[R]");
  EXPECT_EQ(log, "Tolerant:double Tolerant:Other ");
}

TEST_F(Heterogeneous, WhatConvertReturnsIsChecked) {
  Value const t = make("Tolerant");
  for (auto const& [result, id] :
       std::vector<std::pair<Values, std::string>>{{{}, "NoConversionResult"},
                                                   {{5}, "InvalidConversionResult"},
                                                   {{make("Other")}, "InvalidConversionResult"},
                                                   {{row(t, t)}, "ConversionResultMustBeScalar"}}) {
    // A structured binding cannot be captured by name in C++17, so the lambda takes its address.
    // That address is good only during the loop, while the list of cases exists.
    host.bind("Tolerant.convert", [result = &result] { return *result; });
    EXPECT_THAT([&] { row(t, 5); }, Raises("VELKOR:class:" + id));
  }
}

TEST_F(Heterogeneous, AssignmentWidensAndNarrowsTheClass) {
  Value x = Value::empty();
  x.assign(0, named("A1", "1"));
  EXPECT_EQ(kindOf(x), "A1");
  x.assign(1, named("A2", "2"));
  EXPECT_EQ(kindOf(x), "[A]");
  x.assign(2, named("R", "r"));
  EXPECT_EQ(kindOf(x), "[R]");
  // Replacing the one R leaves A1, A2 and A, so the class narrows from R back to A: it follows
  // from the present elements and not from what the array once held.
  x.assign(2, named("A", "a"));
  EXPECT_EQ(kindOf(x), "[A]");
  EXPECT_EQ(namesOf(x), "12a");
  x.assign(0, Value::empty());
  // Assigning an empty value removes the element and moves up those behind it. After the first
  // removal the array is A2, A, so index 1 now means the A.
  x.assign(1, Value::empty());
  EXPECT_EQ(kindOf(x), "A2");
}

TEST_F(Heterogeneous, AnAssignmentNeverChangesTheClassOfItsInput) {
  deriveAmbiguousPair();
  Value const a = make("A"), b = make("B");
  EXPECT_EQ(kindOf(host.value("subsasgn", a, element(2), b)), "[R]");
  // The index is refused, and `a` must keep its class even though the assignment failed partway.
  EXPECT_ANY_THROW(host.value("subsasgn", a, element(-1), b));
  EXPECT_EQ(kindOf(a), "A");

  Value x = row(make("Both1"), a);
  EXPECT_THAT([&] { x.assign(1, make("Both2")); }, Raises("VELKOR:class:AmbiguousSuperclass"));
  EXPECT_EQ(kindOf(x), "[A]");
}

TEST_F(Heterogeneous, AssignmentReachesThroughSeveralLevels) {
  Value a = named("A", "a");
  Value const x = row(a, named("B", "b"));
  // The elements are handles, so renaming the second one changes the object that `x` also holds.
  // That is why the result equals `x` and `x` itself reads "az" without being assigned to.
  Value const renamed = host.value("subsasgn", x, row(element(2), level(".", "Name")), "z");
  EXPECT_EQ(renamed, x);
  EXPECT_EQ(namesOf(x), "az");

  Value const secondPart = row(level(".", "Parts"), element(2));
  a.set("Parts", named("A1", "1"));
  host.value("subsasgn", a, secondPart, named("A2", "2"));
  EXPECT_EQ(kindOf(a.get("Parts")), "[A]");
  EXPECT_EQ(namesOf(a.get("Parts")), "12");

  a.set("Parts", 1);
  host.value("subsasgn", a, secondPart, 2);
  EXPECT_EQ(a.get("Parts"), Value::row({1, 2}));
}

TEST_F(Heterogeneous, MalformedAssignmentsAreRefused) {
  Value const a = make("A");
  auto const assign = [&](Values const& inputs) {
    return [this, inputs] { host.value("subsasgn", inputs); };
  };
  EXPECT_THAT(assign({a}), Raises("VELKOR:minrhs"));
  EXPECT_THAT(assign({a, 1, a}), Raises("VELKOR:class:InvalidIndexForm"));
  // The form of the index is checked before the target: 5 is no object here either, but the
  // unknown type "[]" is what gets reported. With a proper index, as in the next check, the
  // complaint is about the 5.
  EXPECT_THAT(assign({5, level("[]", 1), a}), Raises("VELKOR:class:InvalidIndexForm"));
  EXPECT_THAT(assign({5, element(1), a}), Raises("VELKOR:class:InvalidHeterogeneousObject"));
  EXPECT_THAT(assign({a, level("{}", Value::cell({1})), a}), Raises("VELKOR:class:CellIndex"));
  EXPECT_THAT([&] { host.values(2, "subsasgn", a, element(2), a); }, Raises("VELKOR:maxlhs"));
}

TEST_F(Heterogeneous, OnlySealedMethodsTakeAMixedArray) {
  Value const x = row(make("A"), make("B"));
  EXPECT_THAT([&] { host.value("eq", x, x); }, Raises("VELKOR:class:UnsealedMethod"));
  host.call("delete", x);
  EXPECT_THAT(host.value("isvalid", x).numbers(), ElementsAre(0, 0));
}

TEST_F(Heterogeneous, FindobjGivesTheClassOfAnObjectWhoseDeletionHasBegun) {
  host.setFeature("TreeConnect", 1);
  derive("Node", "R & TreeNode");
  derive("Bud", "Node");
  Value const parent = make("Node"), child = make("Bud");
  host.call("addChildren", parent, child);
  host.call("addlistener", child, "ObjectBeingDestroyed",
            host.function([&] { log = kindOf(host.value("findobj", parent, "-class", "Bud")); }));
  host.call("delete", child);
  EXPECT_EQ(log, "Bud");
}

TEST_F(Heterogeneous, TheDisplayListsOnlyElementsThatHaveAnObject) {
  Value const mixed = row(make("A"), make("A1"), make("B"));
  omSetArrayElement(mixed.array(), 1, nullptr);
  EXPECT_THAT(host.display(mixed), testing::HasSubstr("(A, B)"));
}

TEST_F(Heterogeneous, NativeCodeCanSetTheClassOfAnArrayThatItHasFilled) {
  derive("Plain", "handle");
  Value const a = make("A"), deleted = make("B");
  host.call("delete", deleted);
  // Neither the deleted B nor the empty last element counts towards the class; otherwise the
  // answer would be "[R]".
  EXPECT_EQ(kindOf(filledByNativeCode({deleted, a})), "A");
  EXPECT_THAT(
      [&] {
        filledByNativeCode({a, make("Plain")});
      },
      Raises("VELKOR:class:InvalidHeterogeneousArray"));

  Value const mixed = filledByNativeCode({a, make("B")});
  EXPECT_TRUE(omIsPropertyOfHeterogeneousArrayClass(mixed.array(), "Name"));
  EXPECT_FALSE(omIsPropertyOfHeterogeneousArrayClass(mixed.array(), "Nam"));

  Value const rootless = filledByNativeCode({a, make("Other")});
  EXPECT_EQ(kindOf(rootless), "[HeterogeneousHandle]");
  EXPECT_THAT([&] { row(rootless, a); }, Raises("VELKOR:class:InvalidHeterogeneousArray"));
}

TEST_F(Heterogeneous, AnArrayOfTwoRootsLosesElementsAndTakesObjectsOfItsClass) {
  Value x = filledByNativeCode({named("A", "a"), make("Other"), named("B", "b")});
  x.assign(3, Value::empty());
  // With its empty fourth element removed, `x` holds A, Other, B. Elements 2 and 3 are Other, B;
  // written over elements 1 and 2, they give Other, B, B.
  Value const lastTwo = host.value("subsref", x, level("()", Value::cell({Value::row({2, 3})})));
  EXPECT_EQ(kindOf(lastTwo), "[HeterogeneousHandle]");
  x = host.value("subsasgn", x, level("()", Value::cell({Value::row({1, 2})})), lastTwo);
  EXPECT_EQ(kindOf(x), "[HeterogeneousHandle]");
  EXPECT_EQ(x.at(0).className() + x.at(1).className() + x.at(2).className(), "OtherBB");
  // What is of neither root has no root to be converted to; an object of either is welcome.
  EXPECT_THAT([&] { x.assign(2, 5); }, Raises("VELKOR:class:InvalidHeterogeneousArray"));
  // The only Other is replaced by a B, so the array is left with one class and is no longer
  // heterogeneous.
  x.assign(0, x.at(1));
  EXPECT_EQ(kindOf(x), "B");
  EXPECT_EQ(namesOf(x), "bbb");
}

TEST_F(Heterogeneous, AnAmbiguousAbbreviationIsNamedAsWritten) {
  host.writeClass("Short", R"(
    class Short [TruncatedProperties] < HeterogeneousHandle
    property Name
    property Number
    method obj = getDefaultObject() [Static]
  )");
  derive("Short1", "Short");
  derive("Short2", "Short");
  Value const mixed = row(make("Short1"), make("Short2"));
  EXPECT_TRUE(omIsPropertyOfHeterogeneousArrayClass(mixed.array(), "Nu"));
  // "Nu" fits Number alone, but "N" fits Name as well. The message gives the class of the array,
  // Short, and not that of an element.
  EXPECT_THAT([&] { omIsPropertyOfHeterogeneousArrayClass(mixed.array(), "N"); },
              Raises("VELKOR:class:AmbiguousProperty", "Ambiguous Short property: 'N'."));
}

}  // namespace
}  // namespace zelo::test
