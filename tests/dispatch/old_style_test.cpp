/*
 * Runs old-style classes through an embedded host: class folders are written as functions, objects
 * are made by calling their constructors, and the tests see which method file a call reaches or
 * which error it raises. The hook keeps a record of a class while objects of it live, and that
 * record must follow every change of files, folders and precedence. Several tests therefore
 * compare objects that lived through a change with new ones made after the records were dropped, a
 * sequence that keptAndFresh() carries out. The parameterized suite puts tables of file changes
 * through the same comparison.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <tests/support/raises.hpp>
#include <zelo/host/drosk.hpp>

namespace {

using standin::Value;
using standin::Values;
using testing::ElementsAre;
using testing::IsEmpty;

class OldStyle : public testing::Test {
 protected:
  /// A class whose constructor takes the struct and the parents.
  void define(std::string const& name) {
    // The file stands in the class's own folder because `class` refuses to be called from anywhere
    // but the constructor of that class. The name is captured by value, since the function is
    // called long after this returns.
    host_.writeFunction("@" + name + "/" + name, [this, name](Value fields, Values parents) {
      return host_.value("class", fields, name, parents);
    });
  }

  /// A method that answers with its own file.
  void defineMethod(std::string const& className, std::string const& name) {
    std::string const file = "@" + className + "/" + name;
    // Answering with the path lets a test read from the text which of several files was reached.
    host_.writeFunction(file, [file] { return file; });
  }

  /// Calls `function` from a method of the class.
  void callFrom(std::string const& className, std::string const& function, Values arguments) {
    // The captures by reference hold only until this returns, so nothing else may call `run` on
    // the class afterwards. Each use writes the file anew with its own captures.
    host_.writeFunction("@" + className + "/run", [&] { host_.call(function, arguments); });
    host_.call("run", make(className));
  }

  Value make(std::string const& name, Values const& parents = {}) {
    return host_.value(name, fields({"x"}), parents);
  }

  /// What a call of `method` on the object gives: its answer, or the error it raises.
  std::string reached(std::string const& method, Value const& object) {
    try {
      // An error becomes text as well, so that kept and fresh objects can be compared even where
      // both find no method. Only user errors are turned into text; others leave the function.
      return host_.value(method, object).text();
    } catch (Quorvane::System::IUserException const& error) {
      return error.GetID() + ": " + error.GetMessageTxt();
    }
  }

  // Both lists follow the order in which `build` gives its objects, so they can be compared
  // element by element.
  struct Answers {
    std::vector<std::string> kept;
    std::vector<std::string> fresh;
  };

  /// What `method` reaches for each object that `build` makes: once `change` has run while they
  /// live, and again for new objects, once the classes' records have started over from the files.
  Answers keptAndFresh(std::string const& method, std::function<Values()> const& build,
                       std::function<void(Values const&)> const& change) {
    Answers answers;
    std::vector<std::string> classes;
    {
      // Confined to this block so that the objects are gone before the records are freed.
      Values const objects = build();
      change(objects);
      for (Value const& object : objects) {
        answers.kept.push_back(reached(method, object));
        // Noted while the object lives, for the instance check after the block.
        classes.push_back(object.className());
      }
    }
    // A record goes only with the last object of its class.
    for (std::string const& name : classes) {
      // A leftover instance would keep its class's record alive, and the "fresh" answers would
      // then come from the old record.
      EXPECT_EQ(hook_.getInstanceCount(hook_.findClassID(name.c_str())), 0u) << name;
    }
    hook_.freeUnusedOldStyleTypes();
    // The files stay as `change` left them, so this is what a first lookup finds in the final
    // state.
    for (Value const& object : build()) answers.fresh.push_back(reached(method, object));
    return answers;
  }

  static Value fields(std::vector<char const*> const& names, std::size_t rows = 1,
                      std::size_t columns = 1) {
    return Value::adopt(
        qvCreateStructMatrix_730(rows, columns, static_cast<int>(names.size()), names.data()));
  }

  // Declared before the hook because members are initialized in order, and the hook is fetched
  // once the host is up.
  standin::Host host_;
  Mobject_system& hook_ = *droGetObjectSystem();
};

TEST_F(OldStyle, TheLayoutIsFixedWhileTheClassHasInstances) {
  define("poly");
  define("polybase");
  Value first = host_.value("poly", fields({"a", "b"}));
  Value second = host_.value("poly", fields({"a", "b"}));
  EXPECT_EQ(host_.value("class", first).text(), "poly");
  host_.call("instances");
  EXPECT_EQ(host_.takeOutput(), "\tpoly (2 instances)\n\n");
  EXPECT_EQ(host_.value("instances").get("poly").scalar(), 2);

  // Returns a function rather than an object, so that the construction runs inside the check for
  // the error. The field names and parents are copied because that function outlives this call.
  auto const construct = [&](std::vector<char const*> names, Values parents = {}) {
    return [=, this] { return host_.value("poly", fields(names), parents); };
  };
  // Another number of fields has an error of its own. The same fields in another order, or with a
  // parent added, keep the number and are caught by the checksum.
  EXPECT_THAT(construct({"a", "b", "c"}), Raises("VELKOR:dispatcher:objectMemberCount"));
  EXPECT_THAT(construct({"b", "a"}), Raises("VELKOR:dispatcher:objectChecksum"));
  EXPECT_THAT(construct({"a", "b"}, {make("polybase")}),
              Raises("VELKOR:dispatcher:objectChecksum"));

  first = {};
  // One object is left, so the record and its count must survive this.
  hook_.freeUnusedOldStyleTypes();
  host_.call("instances");
  EXPECT_EQ(host_.takeOutput(), "\tpoly (1 instance)\n\n");
  second = {};
  host_.call("instances");
  EXPECT_EQ(host_.takeOutput(), "No instances\n\n");
  // With no instances left the record goes, and the three fields refused earlier are accepted as a
  // new layout.
  hook_.freeUnusedOldStyleTypes();
  EXPECT_THAT(construct({"a", "b", "c"})().fieldNames(), ElementsAre("a", "b", "c"));
}

TEST_F(OldStyle, TheClassFunctionChecksItsCallerAndItsArguments) {
  for (char const* const name : {"olda", "oldb", "oldc"}) define(name);
  Value const a = make("olda");
  Value const b = make("oldb", {a});
  // The objects a, b and c stay alive through the table, so the layouts that its rows run into
  // remain recorded.
  Value const c = make("oldc", {a, b});
  // Passes its arguments to `class` unchanged, so that a row can hand over any wrong input from
  // inside a constructor.
  host_.writeFunction("@oldd/oldd",
                      [&](Values arguments) { return host_.value("class", arguments); });
  struct Case {
    char const* constructor;
    Values arguments;
    char const* error;
  };
  // Some rows depend on the objects above. A parent is stored in a field named after its class, so
  // a field "olda" clashes with the parent a. The object c derives from olda and so cannot be its
  // parent. The class oldc was laid out with two parents, so one is too few.
  for (Case const& row : {
           Case{"class", {fields({}), "olda"}, "VELKOR:dispatcher:invalidClassContext"},
           Case{"class", {}, "VELKOR:minrhs"},
           Case{"oldd", {1, "oldd"}, "VELKOR:dispatcher:classMustBeStruct"},
           Case{"oldd", {fields({}), 1}, "VELKOR:textRequired"},
           Case{"oldd", {fields({}), "olda"}, "VELKOR:dispatcher:invalidClassName"},
           Case{"oldd", {fields({}), "oldd", 1}, "VELKOR:dispatcher:InvalidBaseObject"},
           Case{"oldd", {fields({"olda"}), "oldd", a}, "VELKOR:dispatcher:FieldNameAsParent"},
           Case{"oldd", {fields({}), "oldd", a, a}, "VELKOR:dispatcher:sameClassParent"},
           Case{"olda", {fields({"x"}), c}, "VELKOR:dispatcher:BadBaseClass"},
           Case{"oldc", {fields({"x"}), a}, "VELKOR:dispatcher:objectParentCount"},
       }) {
    EXPECT_THAT([&] { host_.value(row.constructor, row.arguments); }, Raises(row.error));
  }
  // The given name is matched without regard to case, and the object takes the spelling of its
  // folder.
  EXPECT_EQ(host_.value("oldd", fields({}), "OLDD").className(), "oldd");
}

TEST_F(OldStyle, ParentsAreSpreadOverTheElements) {
  for (char const* const name : {"oldrow", "oldone", "oldall", "oldbare"}) define(name);
  Value const row = host_.value("oldrow", fields({"x"}, 1, 3));
  // Marks the third of three elements, to follow it into the child object.
  qvSetFieldByNumber_730(row.array(), 2, 0, qvCreateDoubleScalar(9));
  Value const one = make("oldone");

  // The failure comes after the layout has been recorded.
  EXPECT_THAT([&] { host_.value("oldall", fields({"y"}, 1, 2), row, one); },
              Raises("VELKOR:dispatcher:ParentObjectSize"));
  EXPECT_THAT([&] { host_.value("oldall", fields({"z"}, 1, 3), row, one); },
              Raises("VELKOR:dispatcher:objectChecksum"));

  Value const all = host_.value("oldall", fields({"y"}, 1, 3), row, one);
  EXPECT_THAT(all.fieldNames(), ElementsAre("y", "oldrow", "oldone"));
  // The child has three elements, as its first parent has, so its third element holds the third
  // element of that parent alone, as a scalar. A parent of one element, such as `one`, is repeated
  // in every element.
  qvArray const* const third = qvGetField_730(all.array(), 2, "oldrow");
  EXPECT_TRUE(qvIsScalar(third));
  EXPECT_EQ(qvGetScalar(qvGetField_730(third, 0, "x")), 9);
  EXPECT_STREQ(qvGetClassName(qvGetField_730(all.array(), 1, "oldone")), "oldone");
  // A child without fields or elements takes its size from the parents. The scalar comes first but
  // does not decide: the result is 1 by 3.
  EXPECT_THAT(host_.value("oldbare", fields({}, 0, 0), one, row).size(), ElementsAre(1, 3));
}

TEST_F(OldStyle, ALoadedObjectIsComparedWithTheLayout) {
  define("oldkept");
  Value const original = make("oldkept");
  // Tags a bare struct with the class's identifier without running the constructor, so the layout
  // has not been checked when the hook is asked about it. The original stays alive and keeps the
  // layout to compare with.
  auto const isCurrent = [&](Value loaded) {
    hook_.tagOldStyleObject(loaded.array(), hook_.findClassID("oldkept"));
    qvSetArrayType(loaded.array(), kQvObject);
    return hook_.isObjectLayoutCurrent(loaded.array());
  };
  EXPECT_TRUE(hook_.isObjectLayoutCurrent(original.array()));
  EXPECT_TRUE(isCurrent(fields({"x"})));
  EXPECT_FALSE(isCurrent(fields({"y"})));
  EXPECT_FALSE(isCurrent(fields({"x", "y"})));
}

TEST_F(OldStyle, TheNearestClassFolderProvidesAMethod) {
  for (char const* const name : {"oldtop", "oldleft", "oldright", "oldlow"}) define(name);
  defineMethod("oldtop", "shared");
  defineMethod("oldright", "shared");
  defineMethod("oldright", "own");
  defineMethod("oldlow", "_hidden");
  // The search goes down one line of parents before it turns to the next: oldlow, oldleft, oldtop,
  // oldright. That is why oldtop's file wins at first, although oldright is a direct parent.
  Value const low = make("oldlow", {make("oldleft", {make("oldtop")}), make("oldright")});

  EXPECT_EQ(host_.value("shared", low).text(), "@oldtop/shared");
  // The new file is nearer than the one already found, so what the first call recorded for this
  // live object must give way.
  defineMethod("oldleft", "shared");
  EXPECT_EQ(host_.value("shared", low).text(), "@oldleft/shared");
  EXPECT_TRUE(host_.value("isa", low, "oldtop").isTrue());
  EXPECT_FALSE(host_.value("isa", low, "struct").isTrue());

  // Without "-full" only the class's own methods are listed. The file that starts with an
  // underscore is in neither list.
  EXPECT_THAT(host_.value("methods", low).texts(), ElementsAre("oldlow"));
  host_.call("methods", "oldlow", "-full");
  EXPECT_EQ(host_.takeOutput(),
            "\nMethods for class oldlow:\n\noldlow\nown  % Inherited from oldright\n"
            "shared  % Inherited from oldleft\n\n");
}

/// One change of a series: a method file `@Class/shared` is written or removed, in the host's own
/// folder or in one that comes last on the path, or `shared` is called on an object of the class.
struct MethodFileStep {
  // `later` picks the folder for Write and Remove, and a Call ignores it.
  enum class Action { Write, Remove, Call } action;
  char const* className;
  bool later = false;
};

// With `withLater`, a second `@ostop/shared` lies in the folder that comes last on the path,
// hidden while the host's own one exists. `lowReaches` is how the final answer for the lowest
// class has to begin.
struct MethodFileSeries {
  char const* name;
  bool withLater;
  std::vector<MethodFileStep> steps;
  char const* lowReaches;
};

// Found by GoogleTest, which would otherwise print the bytes of the struct when a case fails.
void PrintTo(MethodFileSeries const& series, std::ostream* out) { *out << series.name; }

class OldStyleSeries : public OldStyle, public testing::WithParamInterface<MethodFileSeries> {
 protected:
  // From the lowest class up; each of the first two has the next as its parent.
  static constexpr char const* kClasses[] = {"oslow", "osmid", "ostop"};

  /// Each answers with the file that it is.
  void writeMethod(char const* className, bool inLater) {
    if (!inLater) return defineMethod(className, "shared");
    std::string const file = std::string("@") + className + "/shared";
    // The prefix tells this file from the one of the same class in the host's own folder.
    later_.writeFunction(file, [file] { return "later/" + file; });
  }

  // Only made here; it counts for lookups once the test puts it on the path.
  standin::Folder const later_ = host_.makeFolder("later");
};

TEST_P(OldStyleSeries, EachObjectReachesWhatAFreshLookupFinds) {
  MethodFileSeries const& series = GetParam();
  for (char const* const name : kClasses) define(name);
  if (series.withLater) {
    writeMethod("ostop", true);
    // Last on the path, so a file of the same class in the host's own folder goes before it.
    host_.addPath(later_, standin::Host::Position::Last);
  }
  writeMethod("ostop", false);
  // At the start an object of oslow reaches osmid's file, with ostop's behind it.
  writeMethod("osmid", false);

  // The objects live through the series, as a user's variables would.
  auto const build = [this] {
    Value const top = make("ostop");
    Value const mid = make("osmid", {top});
    // The lowest object comes first, which the check of front() at the end relies on.
    return Values{make("oslow", {mid}), mid, top};
  };
  auto const change = [&](Values const& objects) {
    auto const of = [&](char const* className) {
      // Assumes that the class is one of the three built; for another name this would read past
      // the end.
      return *std::find_if(objects.begin(), objects.end(),
                           [&](Value const& object) { return object.className() == className; });
    };
    using Action = MethodFileStep::Action;
    for (MethodFileStep const& step : series.steps) {
      std::string const file = std::string("@") + step.className + "/shared";
      if (step.action == Action::Write) writeMethod(step.className, step.later);
      if (step.action == Action::Remove) (step.later ? later_ : host_.folder()).removeFile(file);
      // The answer is dropped. The call is made for what the hook records during it, which the
      // next change then has to undo.
      if (step.action == Action::Call) reached("shared", of(step.className));
    }
  };
  Answers const answers = keptAndFresh("shared", build, change);
  EXPECT_EQ(answers.kept, answers.fresh);
  // Compares only the beginning, because the text of an error goes on after its identifier. This
  // check also catches a case where kept and fresh objects agree on the same wrong file.
  EXPECT_THAT(answers.kept.front(), testing::StartsWith(series.lowReaches));
}

// The series differ in the order of changes and in the calls between them, since each call may
// record a file, or the lack of one, that a later step makes stale.
std::vector<MethodFileSeries> methodFileSeries() {
  using Action = MethodFileStep::Action;
  MethodFileStep const callLow{Action::Call, "oslow"};
  // Looks up through the middle class on its own, so that its record is renewed at another moment
  // than that of the lowest class.
  MethodFileStep const callMid{Action::Call, "osmid"};
  MethodFileStep const removeMid{Action::Remove, "osmid"};
  MethodFileStep const removeTop{Action::Remove, "ostop"};
  MethodFileStep const writeMid{Action::Write, "osmid"};
  MethodFileStep const writeTop{Action::Write, "ostop"};
  // The identifier with which the error text from reached() begins.
  char const* const undefined = "VELKOR:UndefinedFunction";
  // In the first series the lowest object reaches osmid's file, then ostop's after the first
  // removal, and after the second one the copy in the later folder. Without that folder the same
  // steps end in an undefined function.
  return {
      {"BothRemoved", true, {callLow, removeMid, callLow, removeTop}, "later/@ostop/shared"},
      {"BothRemovedNoLater", false, {callLow, removeMid, callLow, removeTop}, undefined},
      {"BothRemovedMidCalled",
       true,
       {callLow, removeMid, callLow, callMid, removeTop},
       "later/@ostop/shared"},
      {"BothRemovedMidCalledNoLater",
       false,
       {callLow, removeMid, callLow, callMid, removeTop},
       undefined},
      {"TopRemovedFirst", false, {callLow, removeTop, callLow, removeMid}, undefined},
      {"LaterRemovedToo",
       true,
       {callLow, removeMid, callLow, removeTop, callLow, {Action::Remove, "ostop", true}},
       undefined},
      {"TopBackThenMid",
       false,
       {callLow, removeMid, callLow, removeTop, callLow, callMid, writeTop, callLow, writeMid},
       "@osmid/shared"},
      {"MidBackThenTop",
       false,
       {callLow, removeMid, callLow, removeTop, callLow, callMid, writeMid, callLow, removeMid,
        callLow, writeTop},
       "@ostop/shared"},
      {"TopBackAfterNothingWasFound",
       false,
       {callLow, removeMid, removeTop, callMid, callLow, writeTop},
       "@ostop/shared"},
      {"LowGainsAndLoses",
       true,
       {callLow,
        {Action::Write, "oslow"},
        callLow,
        removeMid,
        {Action::Remove, "oslow"},
        callMid,
        removeTop},
       "later/@ostop/shared"},
  };
}

// Test names must be unique and may hold only letters, digits and underscores, so the names in the
// table have to keep to that.
INSTANTIATE_TEST_SUITE_P(MethodFiles, OldStyleSeries, testing::ValuesIn(methodFileSeries()),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(OldStyle, AMethodFileThatGoesLeavesWhatAFreshLookupFinds) {
  for (char const* const name : {"osleft", "osright", "osboth", "osalone"}) define(name);
  for (char const* const name : {"osleft", "osright", "osalone", "struct"}) {
    defineMethod(name, "shared");
  }
  // Checks first that the file was reached, because only then is there a record for the removal to
  // make stale. The outer function returns the step that keptAndFresh() runs while the objects
  // live.
  auto const callThenRemove = [this](char const* file) {
    return [this, file](Values const& objects) {
      EXPECT_EQ(reached("shared", objects.front()), file);
      host_.removeFile(file);
    };
  };
  // The second parent's file, which the record of the first parent's line never searched.
  Answers const both = keptAndFresh(
      "shared",
      [&] {
        return Values{make("osboth", {make("osleft"), make("osright")})};
      },
      callThenRemove("@osleft/shared"));
  EXPECT_EQ(both.kept, both.fresh);
  EXPECT_THAT(both.kept, ElementsAre("@osright/shared"));

  // "struct"'s method files are no methods of an old-style class.
  Answers const alone = keptAndFresh(
      "shared", [&] { return Values{make("osalone")}; }, callThenRemove("@osalone/shared"));
  EXPECT_EQ(alone.kept, alone.fresh);
  EXPECT_THAT(alone.kept, ElementsAre(testing::StartsWith("VELKOR:UndefinedFunction")));
}

TEST_F(OldStyle, ABuiltinTypeFindsTheFirstOfItsClassFolders) {
  standin::Folder const later = host_.makeFolder("later");
  later.writeFunction("@double/halve", [] { return "later"; });
  host_.addPath(later, standin::Host::Position::Last);
  // Recorded while only the later folder has the file. The file written next stands earlier on the
  // path and has to take over.
  EXPECT_EQ(host_.value("halve", 1).text(), "later");
  defineMethod("double", "halve");
  EXPECT_EQ(host_.value("halve", 1).text(), "@double/halve");
  // Text is not a double, so the method in that class's folder does not serve it.
  EXPECT_THAT([&] { host_.value("halve", "text"); }, Raises("VELKOR:UndefinedFunction"));
}

TEST_F(OldStyle, TheCurrentFolderCountsOnlyForTheClassOfItsWholeName) {
  // The folder's name matches without regard to case but must match to its end: the second name
  // only begins with "int8".
  for (auto const& [folder, found] : {std::pair{"@Int8", true}, {"@int8andmuchmore", false}}) {
    standin::Folder const current = host_.makeFolder(folder);
    current.writeFunction("here", [] {});
    host_.setCurrentFolder(current);
    int const funcidx = Mdispatcher::pDMain->set_sfuncname_to_funcidx("here");
    // Tells the hook that the class may have such a method before it is asked for it.
    hook_.methodDefined(kQvInt8, funcidx);
    EXPECT_EQ(hook_.lookupMethod(funcidx, {kQvInt8, kQvInt8, 0}, nullptr) != nullptr, found);
  }
}

// The current folder counts while it is a folder of the class, so a live object follows a change of
// it as a new one would, into that folder and out of it.
TEST_F(OldStyle, ALiveObjectFollowsTheCurrentFolder) {
  define("cwtop");
  define("cwlow");
  defineMethod("cwtop", "shared");
  // This folder is not on the path, so its file counts only while it is the current folder.
  standin::Folder const own = host_.makeFolder("@cwlow");
  own.writeFunction("shared", [] { return "current @cwlow/shared"; });
  standin::Folder const elsewhere = host_.makeFolder("elsewhere");
  // Only the parent has the method on the path, so an object of cwlow reaches it from outside the
  // folder.
  auto const build = [&] { return Values{make("cwlow", {make("cwtop")})}; };
  auto const callThenEnter = [&](char const* before, standin::Folder const& next) {
    return [&, before](Values const& objects) {
      EXPECT_EQ(reached("shared", objects.front()), before);
      host_.setCurrentFolder(next);
    };
  };

  // New objects are built while the class folder is current, so both answers must name the file in
  // it.
  Answers const into = keptAndFresh("shared", build, callThenEnter("@cwtop/shared", own));
  EXPECT_EQ(into.kept, into.fresh);
  EXPECT_THAT(into.kept, ElementsAre("current @cwlow/shared"));

  // The second round begins inside the folder, so that its file is recorded before the change
  // leaves it.
  host_.setCurrentFolder(own);
  Answers const outOf =
      keptAndFresh("shared", build, callThenEnter("current @cwlow/shared", elsewhere));
  EXPECT_EQ(outOf.kept, outOf.fresh);
  EXPECT_THAT(outOf.kept, ElementsAre("@cwtop/shared"));
}

TEST_F(OldStyle, ABuiltinTypeLetsGoOfTheFileOfAFolderThatIsNoLongerCurrent) {
  standin::Folder const current = host_.makeFolder("@int16");
  current.writeFunction("here", [] {});
  host_.setCurrentFolder(current);
  int const funcidx = Mdispatcher::pDMain->set_sfuncname_to_funcidx("here");
  hook_.methodDefined(kQvInt16, funcidx);
  EXPECT_NE(hook_.lookupMethod(funcidx, {kQvInt16, kQvInt16, 0}, nullptr), nullptr);
  host_.setCurrentFolder(host_.makeFolder("elsewhere"));
  // The hook is told nothing but the change of folder, and that alone must make it drop the handle
  // that it gave a moment ago.
  EXPECT_EQ(hook_.lookupMethod(funcidx, {kQvInt16, kQvInt16, 0}, nullptr), nullptr);
}

TEST_F(OldStyle, TheSuperiorClassGetsTheCall) {
  for (char const* const name : {"oldhigh", "oldmeek", "oldapart"}) {
    define(name);
    defineMethod(name, "f");
  }
  // The declaration has to come from a method of the class, which callFrom() provides.
  callFrom("oldmeek", "inferiorto", {"oldhigh"});
  EXPECT_EQ(host_.value("f", make("oldmeek"), make("oldhigh")).text(), "@oldhigh/f");
  // Nothing ranks these two, so the leftmost object gets the call. On the next line the number is
  // passed over, since an object outranks it, and oldapart is then the leftmost.
  EXPECT_EQ(host_.value("f", make("oldmeek"), make("oldapart")).text(), "@oldmeek/f");
  EXPECT_EQ(host_.value("f", 1, make("oldapart"), make("oldmeek")).text(), "@oldapart/f");

  EXPECT_THAT(
      [&] {
        // The list is worked through in order: oldapart is ranked below oldmeek before oldhigh
        // contradicts the earlier declaration. The first ranking outlasts the error, as the next
        // call shows, where oldmeek wins from the second place.
        callFrom("oldmeek", "superiorto", {"oldapart", "oldhigh"});
      },
      Raises("VELKOR:dispatcher:inferiortoSuperiorChange"));
  EXPECT_EQ(host_.value("f", make("oldapart"), make("oldmeek")).text(), "@oldmeek/f");
  EXPECT_THAT(
      [&] { callFrom("oldmeek", "inferiorto", {"nowhere"}); },
      Raises("VELKOR:dispatcher:unknownClass", "Unknown class 'nowhere' listed in 'INFERIORTO'."));
  EXPECT_THAT([&] { host_.call("superiorto", "oldhigh"); },
              Raises("VELKOR:dispatcher:inferiortoSuperiortoContext"));
  // The context is checked before any input, even one that names no class.
  EXPECT_THAT([&] { host_.call("superiorto", "nowhere"); },
              Raises("VELKOR:dispatcher:inferiortoSuperiortoContext",
                     "Function 'SUPERIORTO' can only be called from within a method."));
  // No warning has come up so far, so the one below can only stem from ranking the class against
  // itself, which is no error.
  EXPECT_THAT(host_.takeWarningIds(), IsEmpty());
  callFrom("oldmeek", "inferiorto", {"oldmeek"});
  EXPECT_THAT(host_.takeWarningIds(), ElementsAre("VELKOR:dispatcher:inferiortoSuperiortoSelf"));
}

}  // namespace
