/*
 * Checks how events of handle objects are listened to, fired and refused, both through
 * addlistener, whose listeners stay with their source, and through listener objects, which end
 * with their last reference. Callbacks mostly append to the fixture's log, so a test fires events
 * and compares one string that shows who ran and in which order. The first fixture writes the Bell
 * classes that its tests share; the second makes a listener the sole holder of its source, so that
 * deleting the listener runs the source's delete method in the middle of that end. An error inside
 * a callback surfaces as a warning, whereas a refused call raises.
 */
#include <functional>
#include <utility>

#include <standin/embedding/saving.hpp>
#include <tests/builtin/handle/handle_fixture.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo::test {
namespace {

class Events : public HandleFixture {
 protected:
  // P and Q are observable and Name is not, E and F are open to everyone, and Inner admits only
  // Bell and its subclasses. Deriving from dynamicprops lets a test add a property to a single
  // object.
  Events() {
    host.writeClass("Bell", R"(
      class Bell < dynamicprops
      property Name
      property P [SetObservable]
      property Q [SetObservable]
      event E
      event F
      event Inner [NotifyAccess=protected, ListenAccess=protected]
    )");
    // Adds nothing of its own: it supplies a subclass whose code has protected access to Inner.
    host.writeClass("SubBell", "class SubBell < Bell");
  }

  Value bell(char const* name = "") { return named("Bell", name); }
  // An array of sources is notified element by element, in order.
  void fire(Value const& sources, char const* event = "E") { host.call("notify", sources, event); }

  /// A callback that logs the name of its source.
  Value loggingSource() {
    // For a property listener the source is the property object and not the Bell, so the name
    // logged there is that of the property, such as "P".
    return host.function([this](Value source) { log += source.get("Name").text(); });
  }

  // Counts the entries of the list, which may exceed the number of live listeners because a
  // deleted one can stay there until it is shed.
  std::size_t keptListeners(Value const& source) { return source.get("AutoListeners__").count(); }
};

TEST_F(Events, TheSourceKeepsItsListenersAndRunsTheNewestFirst) {
  Value const h = bell();
  host.call("addlistener", h, "E", host.function([&](Value source, Value data) {
    EXPECT_EQ(source, h);
    EXPECT_EQ(data.className(), "event.EventData");
    EXPECT_EQ(data.get("Source"), h);
    log += data.get("EventName").text();
  }));
  // Added last, so it runs first. Its error must neither leave fire nor keep the older listener
  // from running, which is why the log reads "2E" and the error is found among the warnings.
  host.call("addlistener", h, "E", host.function([&] {
    log += "2";
    standin::raiseError("test:boom", "boom");
  }));

  fire(h);
  EXPECT_EQ(log, "2E");
  auto const warnings = host.takeWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].id, "VELKOR:callback:error");
  EXPECT_EQ(warnings[0].text, "Error occurred while executing callback:\nboom");
}

TEST_F(Events, EachElementOfAnArrayGetsAListenerAndFiresInOrder) {
  Value const h = row(bell("a"), bell("b"), bell("c"));
  // One call makes a listener for each element and returns them as a column. Deleting the one at
  // index 1 silences b alone, so firing on the whole row leaves "ac".
  Value const listeners = host.value("addlistener", h, "E", loggingSource());
  EXPECT_THAT(listeners.size(), ElementsAre(3, 1));
  host.call("delete", listeners.at(1));
  fire(h);
  EXPECT_EQ(log, "ac");

  // An array without elements is no error: both forms of the call return a 0-by-1 array of
  // listeners.
  Value const none = Value::adopt(omCreateZELOEmpty("Bell"));
  EXPECT_THAT(host.value("addlistener", none, "E", logging("")).size(), ElementsAre(0, 1));
  EXPECT_THAT(host.value("addlistener", none, "P", "PostSet", logging("")).size(),
              ElementsAre(0, 1));
}

TEST_F(Events, UnknownEventsPropertiesAndDeletedSourcesAreRefused) {
  Value const h = bell(), callback = logging("");
  auto const unknown = [](std::string const& event) {
    return Raises("VELKOR:class:invalidEvent",
                  "Event '" + event + "' is not defined for class 'Bell'.");
  };
  EXPECT_THAT([&] { fire(h, "X"); }, unknown("X"));
  EXPECT_THAT([&] { host.call("addlistener", h, "ObjectChildAdded", callback); },
              unknown("ObjectChildAdded"));
  // E is an event of Bell, but after a property name only property events such as PostSet count,
  // so it is refused as unknown.
  EXPECT_THAT([&] { host.call("addlistener", h, "P", "E", callback); }, unknown("E"));
  EXPECT_THAT([&] { make("event.listener", h, "X", callback); }, unknown("X"));
  // The event name is checked even when the list of properties is empty.
  EXPECT_THAT([&] { make("event.proplistener", h, Value::empty(), "E", callback); }, unknown("E"));
  // Here the event name is good and the property is not, so the error concerns the property.
  EXPECT_THAT([&] { host.call("addlistener", h, "X", "PostSet", callback); },
              Raises("VELKOR:class:InvalidProperty"));

  host.call("delete", h);
  EXPECT_THAT([&] { host.call("addlistener", h, "E", callback); },
              Raises("VELKOR:class:InvalidHandle"));
}

TEST_F(Events, NotifyAndListenAccessAreThoseOfTheCaller) {
  Value const h = bell(), callback = logging("heard");
  // The message names the class that defines the event, handle, and not Bell, the class of the
  // source.
  EXPECT_THAT([&] { fire(h, "ObjectBeingDestroyed"); },
              Raises("VELKOR:class:NotifyRestricted",
                     "Cannot notify listeners of event 'ObjectBeingDestroyed' in class 'handle'."));
  EXPECT_THAT([&] { fire(h, "Inner"); }, Raises("VELKOR:class:NotifyRestricted"));
  EXPECT_THAT(
      [&] { host.call("addlistener", h, "Inner", callback); },
      Raises("VELKOR:class:ListenRestricted", "Cannot listen to event 'Inner' in class 'Bell'."));

  make("SubBell");
  // The source is still a plain Bell. What opens the protected event is the class whose code is
  // running, for listening as well as for notifying.
  host.runAs("SubBell", [&] {
    host.call("addlistener", h, "Inner", callback);
    fire(h, "Inner");
  });
  EXPECT_EQ(log, "heard");
}

TEST_F(Events, EnablingAListenerAgainDoesNotLetItHearAnEventItsMakerMayNot) {
  Value const h = bell();
  Value listener = make("event.listener", h, "E", logging("heard"));
  auto const refused =
      Raises("VELKOR:class:ListenRestricted", "Cannot listen to event 'Inner' in class 'Bell'.");
  // The assignment raises, yet the new name stays in the listener. That is why enabling it further
  // down is refused again with the same message about Inner.
  EXPECT_THAT([&] { listener.set("EventName", "Inner"); }, refused);
  listener.set("Enabled", false);
  EXPECT_THAT([&] { listener.set("Enabled", true); }, refused);
  // Bell itself may notify Inner, so the empty log proves that the listener was not registered,
  // not that the firing was refused.
  host.runAs("Bell", [&] { fire(h, "Inner"); });
  EXPECT_EQ(log, "");

  // It stays enabled, and a name that its maker may hear registers it again.
  EXPECT_TRUE(listener.get("Enabled").isTrue());
  listener.set("EventName", "E");
  fire(h);
  EXPECT_EQ(log, "heard");
}

TEST_F(Events, AListenerKeepsTheAccessOfItsMakerEvenWhenThatClassIsCleared) {
  Value const h = bell();
  Value listener;
  make("SubBell");
  // Made with the access of SubBell, the listener can be switched to Inner by the next line,
  // although that line runs outside the class: the maker's access counts, not that of the code
  // that sets the property.
  host.runAs("SubBell", [&] { listener = make("event.listener", h, "E", logging("")); });
  listener.set("EventName", "Inner");

  host.clearClasses();
  // The very assignment that was accepted before the classes were cleared is now refused.
  EXPECT_THAT([&] { listener.set("EventName", "Inner"); }, Raises("VELKOR:class:ListenRestricted"));
}

TEST_F(Events, APropertyListenerHearsOfThePropertyAndItsObject) {
  Value h = bell();
  Value const property = host.value("findprop", h, "P");
  // The callback gets the property object as its source; the Bell whose value changed is found
  // only in AffectedObject. The two refusals name different classes because Source comes from the
  // base class event.EventData and AffectedObject from event.PropertyEvent.
  host.call("addlistener", h, "P", "PostSet", host.function([&](Value source, Value data) {
    EXPECT_EQ(source, property);
    EXPECT_EQ(data.get("Source"), property);
    EXPECT_EQ(data.get("AffectedObject"), h);
    EXPECT_THAT([&] { data.set("AffectedObject", h); },
                Raises("VELKOR:class:SetProhibited",
                       "Setting the 'AffectedObject' property of the 'event.PropertyEvent' class "
                       "is not allowed."));
    EXPECT_THAT([&] { data.set("Source", h); },
                Raises("VELKOR:class:SetProhibited",
                       "Setting the 'Source' property of the 'event.EventData' class is not "
                       "allowed."));
    log += data.className();
  }));
  // A property that is not observable may be listened to, but is never heard of.
  host.call("addlistener", h, "Name", "PostSet", logging("!"));
  // Of these four assignments only the first is heard: Q has no listener, Name is not observable,
  // and the last one sets P of another Bell.
  h.set("P", 1);
  h.set("Q", 1);
  h.set("Name", "n");
  bell().set("P", 1);
  EXPECT_EQ(log, "event.PropertyEvent");
}

TEST_F(Events, PropertiesMayBeGivenAsObjectsOrAsACellOfNames) {
  Value h = bell();
  host.call("addlistener", h, host.value("findprop", h, "Q"), "PreSet", logging("<"));
  // P is named twice. Setting P still logs one "P", and setting Q logs "<" from the PreSet
  // listener before the "Q" of this one, which gives "P<Q".
  Value const listener =
      host.value("addlistener", h, Value::cell({"P", "Q", "P"}), "PostSet", loggingSource());
  h.set("P", 1);
  h.set("Q", 1);
  EXPECT_EQ(log, "P<Q");
  // The list of sources keeps the repeated name, although the repetition causes no second call.
  EXPECT_EQ(listener.get("Source").count(), 3u);
  EXPECT_THAT(listener.get("Object").cells(), ElementsAre(h));
}

TEST_F(Events, OnlyASingleSourceMayBeHeardForItsDynamicProperty) {
  Value h = bell();
  host.value("addprop", h, "D").set("SetObservable", true);
  host.call("addlistener", h, "D", "PostSet", loggingSource());
  h.set("D", 1);
  EXPECT_EQ(log, "D");
  // Both elements are the same object and do have D, but with more than one source a dynamic
  // property is not found.
  EXPECT_THAT([&] { host.call("addlistener", row(h, h), "D", "PostSet", logging("")); },
              Raises("VELKOR:class:InvalidProperty"));
}

TEST_F(Events, AListenerObjectFollowsItsPropertiesAndEndsWithItsLastReference) {
  Value const a = bell("a"), b = bell("b"), c = bell("c");
  Value const all = row(a, b, c);
  // Nested cells are flattened in order, the empty value is dropped and the second a is kept, so
  // Source reads a, b, a. When fired, a is heard once despite its two entries, and c is not a
  // source.
  Value listener = make("event.listener", Value::cell({a, Value::cell({Value::empty(), b, a})}),
                        "E", loggingSource());
  EXPECT_THAT(listener.get("Source").cells(), ElementsAre(a, b, a));
  fire(all);
  EXPECT_EQ(std::exchange(log, ""), "ab");

  // The changes are made while the listener is disabled, so the first F goes unheard. Once it is
  // enabled, E no longer matches and F is heard from c alone.
  listener.set("Enabled", false);
  listener.set("Source", Value::cell({c}));
  listener.set("EventName", "F");
  fire(all, "F");
  listener.set("Enabled", true);
  fire(all, "E");
  fire(all, "F");
  // Dropping the only reference ends the listener, so the last firing adds nothing and the log
  // stays at "c".
  listener = Value();
  fire(all, "F");
  EXPECT_EQ(log, "c");
}

TEST_F(Events, AListenerClassMayBeDerivedFrom) {
  // The constructor hands its arguments on to the constructor of event.proplistener, so a Watcher
  // is made like its base and has a Name besides.
  host.writeClass("Watcher", R"(
    class Watcher < event.proplistener
    property Name
    method obj = Watcher(varargin)
    super event.proplistener(varargin)
  )");
  Value h = bell();
  Value watcher = make("Watcher", h, host.value("findprop", h, "P"), "PostSet", logging("x"));
  watcher.set("Name", "w");
  h.set("P", 1);
  watcher.set("Enabled", false);
  h.set("P", 2);
  EXPECT_EQ(log, "x");
}

TEST_F(Events, SourcesMayLieInCellsOfAnyDepth) {
  Value const a = bell("a");
  Value nested = a;
  // Wraps the handle in a thousand cells, one inside the other; the listener must still find the
  // one source at the bottom.
  for (int depth = 0; depth < 1000; ++depth) nested = Value::cell({nested});
  EXPECT_THAT(make("event.listener", nested, "E", logging("")).get("Source").cells(),
              ElementsAre(a));
}

TEST_F(Events, BadSourcesLeaveTheOldOnesInPlaceButUnheard) {
  Value const a = bell("a");
  Value listener = make("event.listener", a, "E", loggingSource());
  EXPECT_THAT(
      [&] {
        // The first element is a proper handle and the second is not. The whole assignment fails,
        // and the good element does not become a source.
        listener.set("Source", Value::cell({bell("gone"), 5}));
      },
      Raises("VELKOR:class:NotHandleCell", testing::HasSubstr("'source'")));
  EXPECT_THAT([&] { listener.set("Containers", Value::cell({"text"})); },
              Raises("VELKOR:class:NotHandleCell", testing::HasSubstr("'container'")));
  // Source still reads a at this point, but the failed assignments have left the listener
  // unregistered.
  fire(a);
  EXPECT_EQ(log, "");

  // Assigning the name it already has is enough to register the listener again, on the sources it
  // kept.
  listener.set("EventName", "E");
  fire(a);
  EXPECT_EQ(log, "a");
  EXPECT_THAT(listener.get("Source").cells(), ElementsAre(a));
}

TEST_F(Events, AListenerIsReenteredOnlyIfItIsRecursive) {
  Value const h = bell();
  // Each run fires the same event from within the callback until the log holds five characters.
  Value listener = make("event.listener", h, "E", host.function([&] {
    log += "x";
    if (log.size() < 5) fire(h);
  }));
  // By default the nested firing passes over the listener that is already running, so there is one
  // "x".
  fire(h);
  EXPECT_EQ(log, "x");

  listener.set("Recursive", true);
  EXPECT_EQ(listener.get("RecursionLimit").scalar(), 1024);
  // The log already holds one "x", so four more runs follow: they leave it at 2, 3, 4 and 5
  // characters, and the last one no longer fires.
  fire(h);
  EXPECT_EQ(log, "xxxxx");
  // The two properties share one setting: a limit of zero reads back as not recursive.
  listener.set("RecursionLimit", 0);
  EXPECT_FALSE(listener.get("Recursive").isTrue());
}

// Each run makes an object and drops it, and that end is the event again: past a certain nesting
// of releases the end is put off until the outermost one returns, and it must still count as
// nested in the run that caused it. A nesting level needs the limit two higher.
TEST_F(Events, AListenerThatCausesItsEventThroughAnEndStaysWithinItsLimit) {
  host.writeClass("Node", "class Node < handle");
  Value const h = bell();
  int runs = 0;
  Value ends =
      make("event.listener", host.evaluate("?Node"), "InstanceDestroyed", host.function([&] {
        // The Node is dropped as soon as it is made, and its end calls this listener again. The
        // bound of 5000 stops the test if the limit does not.
        if (++runs < 5000) host.call("Node");
      }));
  // Each event data object is an instance of its own, whose end is the event again.
  Value data;
  data = make("event.listener", host.evaluate("?event.EventData"), "InstanceDestroyed",
              host.function([&] {
                // Nothing is created here, since the event data of each run is what ends next.
                // Only disabling the listener could break the chain at 5000.
                if (++runs == 5000) data.set("Enabled", false);
              }));
  // Gives the firing at the end of the test a listener to send event data to; the end of that data
  // starts the chain.
  host.call("addlistener", h, "E", host.function([] {}));

  // The expected number of runs is half the limit plus one: 20 gives 11, 150 gives 76 and 1024
  // gives 513.
  for (auto const& [limit, expected] :
       {std::pair{0, 1}, {20, 11}, {150, 76}, {250, 126}, {1024, 513}}) {
    for (Value listener : {ends, data}) {
      // Only the Node listener is enabled in this loop, so the ends of event data objects do not
      // add to the count.
      listener.set("Enabled", listener == ends);
      listener.set("RecursionLimit", limit);
    }
    runs = 0;
    host.call("Node");
    EXPECT_EQ(runs, expected) << "limit " << limit;
  }
  ends.set("Enabled", false);
  data.set("Enabled", true);
  data.set("Recursive", true);
  runs = 0;
  fire(h);
  // The limit of this listener is 1024, so the count is again 1024 / 2 + 1.
  EXPECT_EQ(runs, 513);
}

TEST_F(Events, ACallbackMayReplaceItselfOrDeleteItsListener) {
  Value const h = bell();
  Value listener;
  // The captured string is long enough to lie on the heap in the usual libraries, so reading it
  // after its owner was destroyed would show up under a memory checker.
  listener = make("event.listener", h, "E", host.function([&, first = std::string(40, '1')] {
    listener.set("Callback", host.function([&] {
      host.call("delete", listener);
      log += "2";
    }));
    // The listener already holds another callback here, so the running one must be kept alive
    // until it returns.
    log += first.back();
  }));
  // The first firing logs "1" and swaps the callback, the second deletes the listener and logs
  // "2", and the third finds nobody.
  for (int i = 0; i < 3; ++i) fire(h);
  EXPECT_EQ(log, "12");
}

TEST_F(Events, ASourceAndItsListenersAreFreedTogether) {
  // The source keeps its listeners while they refer to it, and one of them is also held by a
  // local. Everything must go once the locals do.
  auto const listenAndDrop = [&] {
    Value h = bell();
    Value const listener = host.value("addlistener", h, "E", logging(""));
    host.call("addlistener", h, "P", "PostSet", logging(""));
    host.call("addlistener", h, "ObjectBeingDestroyed", logging("gone "));
    h.set("P", 1);
    fire(h);
  };
  // A first run lets whatever is made only once come into being before the objects are counted.
  listenAndDrop();
  double const before = liveObjects();
  listenAndDrop();
  // Hearing the end twice shows that both sources really ended, which an unchanged count alone
  // would not.
  EXPECT_EQ(log, "gone gone ");
  EXPECT_EQ(liveObjects(), before);
}

TEST_F(Events, TheKeptListGrowsWithoutTouchingCopiesAndShedsDeletedListeners) {
  Value h = bell();
  Value const first = host.value("addlistener", h, "E", logging("x"));
  // Taken while the list holds one listener, and compared at the end: growing the list must not
  // change an array that was read from it earlier.
  Value const copy = h.get("AutoListeners__");
  Value const numbers = Value::cell({1});
  Value other = bell();
  host.call("addlistener", other, "E", logging(""));
  // Puts a cell of the test's own in place of the list. The next addlistener must extend a copy,
  // so numbers still holds its single 1.
  other.set("AutoListeners__", numbers);
  host.call("addlistener", other, "E", logging(""));
  EXPECT_THAT(numbers.cells(), ElementsAre(Value(1)));

  // Eleven listeners have been added and ten deleted, and the list has two entries, not eleven.
  for (int i = 0; i < 10; ++i) host.call("delete", host.value("addlistener", h, "E", logging("")));
  EXPECT_EQ(keptListeners(h), 2u);
  for (int i = 0; i < 99; ++i) host.call("addlistener", h, "E", logging("x"));
  // A hundred listeners are alive by now, and 500 more come and go. The bound of 256 holds only if
  // deleted entries are shed as the list grows.
  for (int i = 0; i < 500; ++i) host.call("delete", host.value("addlistener", h, "E", logging("")));
  EXPECT_LE(keptListeners(h), 256u);

  fire(h);
  // The first listener and the 99 added in the loop each log one "x"; those that were deleted log
  // nothing.
  EXPECT_EQ(log.size(), 100u);
  EXPECT_THAT(copy.cells(), ElementsAre(first));
  EXPECT_EQ(h.get("AutoListeners__").cells().front(), first);
}

TEST_F(Events, EventDataOfTheCallersReachesTheListenersOfEverySource) {
  host.writeClass("Peal", "class Peal < event.EventData\nproperty Name");
  Value const h = row(bell("a"), bell("b")), data = named("Peal", "!");
  // One data object serves both sources. Source is filled in anew for each of them, while the
  // caller's own Name stays, hence "aE!bE!".
  host.call("addlistener", h, "E", host.function([&](Value, Value received) {
    log += received.get("Source").get("Name").text() + received.get("EventName").text() +
           received.get("Name").text();
  }));
  host.call("notify", h, "E", data);
  EXPECT_EQ(log, "aE!bE!");
}

TEST_F(Events, AListenerMayDeleteTheEventDataThatIsBeingSent) {
  host.writeClass("Peal", "class Peal < event.EventData");
  Value const h = bell("a"), data = make("Peal");
  host.call("addlistener", h, "E", loggingSource());
  // As the newer listener it runs first and deletes the data, yet the older one is still called
  // and logs "a".
  host.call("addlistener", h, "E", host.function([&] { host.call("delete", data); }));
  host.call("notify", h, "E", data);
  EXPECT_EQ(log, "a");

  // The other event-data classes are sealed.
  host.writeClass("Knell", "class Knell < event.PropertyEvent");
  // Writing the class raises nothing; the sealed superclass is refused when an instance is made.
  EXPECT_THAT(
      [&] { make("Knell"); },
      Raises("VELKOR:class:sealed",
             "Class 'event.PropertyEvent' is Sealed and may not be used as a super-class."));
}

TEST_F(Events, EventDataThatIsConstructedTwiceLeaksNoRecord) {
  // The superclass constructor is called by hand in this class, which lets the bound constructor
  // call it twice.
  host.writeClass("Echo", "class Echo < event.EventData\nmethod obj = Echo()\nsuper manual");
  Value const h = bell("a");
  host.bind("Echo.Echo", [&](Value& obj) {
    host.constructSuper(obj, "event.EventData");
    host.call("notify", h, "E", obj);
    // The object has been sent by now and carries the name of the event. Constructing it again
    // must leave that readable, although no listener was added to h.
    host.constructSuper(obj, "event.EventData");
  });
  EXPECT_EQ(make("Echo").get("EventName").text(), "E");
}

TEST_F(Events, EventDataThatWasNeverSentReadsAsEmpty) {
  for (char const* className : {"event.EventData", "event.PropertyEvent", "event.ParentEvent",
                                "event.ChildEvent", "event.ClassInstanceEvent"}) {
    Value const data = make(className);
    EXPECT_EQ(data.get("EventName").text(), "") << className;
    // An unsent event has an empty array of class handle as its source, so code that asks for the
    // class gets a handle type and not a number.
    EXPECT_EQ(data.get("Source").className(), "handle") << className;
    EXPECT_TRUE(data.get("Source").isEmpty()) << className;
  }
  EXPECT_TRUE(make("event.PropertyEvent").get("AffectedObject").isEmpty());
  EXPECT_TRUE(make("event.ParentEvent").get("OldParent").isEmpty());
  EXPECT_TRUE(make("event.ParentEvent").get("NewParent").isEmpty());
  EXPECT_TRUE(make("event.ChildEvent").get("Child").isEmpty());
  EXPECT_TRUE(make("event.ClassInstanceEvent").get("Instance").isEmpty());
}

TEST_F(Events, AClassEventCarriesTheInstance) {
  Value const listener =
      make("event.listener", host.evaluate("?Bell"), "InstanceCreated",
           host.function([&](Value, Value data) { log += data.get("Instance").className(); }));
  make("Bell");
  EXPECT_EQ(log, "Bell");
}

// Its end may begin in its constructor or in a listener of its creation, and from then on no
// listener, of its class or of another, hears that it was created.
TEST_F(Events, AnInstanceWhoseEndHasBegunIsToldOfAsCreatedToNobody) {
  host.writeClass("Base", "class Base < handle\nproperty Name");
  host.writeClass("Heir", "class Heir < Base\nmethod obj = Heir(quits)");
  host.bind("Heir.Heir", [&](Value& obj, Value quits) {
    obj.set("Name", "h");
    // Deletes the object inside its own constructor, before its creation could be announced.
    if (quits.isTrue()) host.call("delete", obj);
  });
  struct {
    bool quits;
    int heirCreatedListeners;
    bool listenerDeletes;  ///< Whichever of these runs first deletes the instance.
    // Within one event the listeners of Heir come before those of Base. When a creation listener
    // deletes the instance, the remaining creation listeners are skipped, even a second one for
    // Heir: the last case has two and logs "Heir:Created" once.
    char const* events;
  } const cases[] = {
      {false, 1, false, "Heir:Created Base:Created Heir:Destroyed Base:Destroyed "},
      {true, 1, false, "Heir:Destroyed Base:Destroyed "},
      {false, 1, true, "Heir:Created Heir:Destroyed Base:Destroyed "},
      {false, 2, true, "Heir:Created Heir:Destroyed Base:Destroyed "},
  };
  for (auto const& [quits, heirCreatedListeners, listenerDeletes, events] : cases) {
    // Holds the listeners for one case only; they end with it, so the next case starts without
    // them.
    Values listeners;
    auto const hear = [&](std::string const& className, std::string const& event) {
      // The names are copied into the callback because it outlives this call, whereas the values
      // of the case are still there when it runs.
      listeners.push_back(make("event.listener", host.evaluate("?" + className), "Instance" + event,
                               host.function([&, className, event](Value, Value data) {
                                 log += className + ":" + event + " ";
                                 if (event == "Created" && className == "Heir" && listenerDeletes) {
                                   host.call("delete", data.get("Instance"));
                                 }
                               })));
    };
    for (int i = 0; i < heirCreatedListeners; ++i) hear("Heir", "Created");
    hear("Base", "Created");
    hear("Heir", "Destroyed");
    hear("Base", "Destroyed");
    log.clear();
    // The result is not kept, so an instance that nobody deletes ends here, and the first case
    // sees it destroyed too.
    host.call("Heir", quits);
    EXPECT_EQ(log, events) << quits << heirCreatedListeners << listenerDeletes;
    EXPECT_THAT(host.takeWarnings(), IsEmpty());
  }
}

// A listener's end releases its sources, and so can run their delete methods. What these do to the
// listener then meets the deleted object that isvalid already says it is.
class EndingListeners : public HandleFixture {
 protected:
  // The delete method is only declared here; each run binds its own function to it. P and Poked
  // give property listeners and event listeners something to listen to.
  EndingListeners() {
    host.writeClass("GoSource", R"(
      class GoSource < handle
      property P [SetObservable]
      event Poked
      method delete(obj)
    )");
  }

  /// Makes, from a source, the listener or listeners to delete, and sets `target` to the one whose
  /// end releases that source.
  using Kind = std::function<Value(Value const& source, Value& target)>;
  /// What the delete method of the source does to the target.
  using Action = std::function<void(Value& target)>;

  /// Runs `action` from the delete method of a source that only the listeners hold, while the
  /// target's end releases it; tells whether it ran there.
  bool actWhileEnding(Kind const& kind, Action const& action) {
    Value target;
    Value deleted;
    {
      // The test's own reference goes at the end of this block, leaving the source to the
      // listeners. Otherwise deleting them would not release it and the action would not run.
      Value const source = make("GoSource");
      deleted = kind(source, target);
    }
    bool ran = false;
    host.bind("GoSource.delete", [&](Value) {
      // One kind has a second source that is released as well, so only the first run of the method
      // acts.
      if (std::exchange(ran, true)) return;
      EXPECT_FALSE(host.value("isvalid", target).isTrue());
      action(target);
    });
    // Deletes everything that was made, which may be an array with the target as one of its
    // elements.
    host.call("delete", deleted);
    // The bound function refers to locals of this call and must be gone before they are.
    host.bind("GoSource.delete", {});
    return ran;
  }
};

TEST_F(EndingListeners, AreDeletedHandlesToWhatTheirReleasedSourcesDo) {
  std::pair<char const*, Kind> const kinds[] = {
      {"event.listener",
       [this](Value const& source, Value& target) {
         return target = make("event.listener", source, "Poked", logging("heard"));
       }},
      {"addlistener for a property",
       [this](Value const& source, Value& target) {
         return target = host.value("addlistener", source, "P", "PostSet", logging("heard"));
       }},
      {"event.proplistener",
       [this](Value const& source, Value& target) {
         Value const property = host.value("findprop", source, "P");
         return target = make("event.proplistener", source, property, "PostSet", logging("heard"));
       }},
      {"the first of addlistener([a b])",
       [this](Value const& source, Value& target) {
         // The listener of the second source is deleted in the same call, but the target is the
         // first one, whose end releases the source that was passed in.
         Value const both =
             host.value("addlistener", row(source, make("GoSource")), "Poked", logging("heard"));
         target = both.at(0);
         return both;
       }},
  };
  auto const raisesInvalidHandle = [](std::function<void()> const& action) {
    EXPECT_THAT(action, Raises("VELKOR:class:InvalidHandle"));
  };
  // Filled by the save action while the listener is ending and examined only afterwards, so it has
  // to outlive that action.
  standin::SavedValues saved;
  std::pair<char const*, Action> const actions[] = {
      {"save", [&](Value& l) { saved = standin::encode({l}); }},
      {"struct",
       [&](Value& l) {
         raisesInvalidHandle([&] { host.value("struct", l); });
         // The conversion warns before it fails. Taking the warning here keeps the check for
         // leftover warnings at the end meaningful.
         EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:structOnObject"));
       }},
      {"Source = {}",
       [&](Value& l) { raisesInvalidHandle([&] { l.set("Source", Value::cell({})); }); }},
      {"Callback = @g",
       [&](Value& l) { raisesInvalidHandle([&] { l.set("Callback", logging("g")); }); }},
      {"EventName = 'Poked'",
       [&](Value& l) { raisesInvalidHandle([&] { l.set("EventName", "Poked"); }); }},
      {"read", [&](Value& l) { raisesInvalidHandle([&] { l.get("Callback"); }); }},
      {"addlistener",
       [&](Value& l) {
         raisesInvalidHandle(
             [&] { host.call("addlistener", l, "ObjectBeingDestroyed", logging("heard")); });
       }},
      {"findobj", [&](Value& l) { EXPECT_TRUE(host.value("findobj", l).isEmpty()); }},
      {"isequal", [&](Value& l) { EXPECT_TRUE(host.value("isequal", l, l).isTrue()); }},
      {"display",
       [&](Value& l) { EXPECT_THAT(host.display(l, "l"), testing::HasSubstr("deleted")); }},
  };

  for (auto const& [kindName, kind] : kinds) {
    for (auto const& [actionName, action] : actions) {
      SCOPED_TRACE(std::string(kindName) + ": " + actionName);
      // Emptied for each pair, so that only the save action leads to the checks below.
      saved = {};
      // True means that the action ran during the end. Without this check, a source that is not
      // released would skip the action's own checks unnoticed.
      EXPECT_TRUE(actWhileEnding(kind, action));
      if (!saved.values.empty()) {
        EXPECT_EQ(standin::encodedObjects(saved.values[0]).numbers()[4], 0);
        EXPECT_FALSE(host.value("isvalid", standin::decode(saved)[0]).isTrue());
      }
    }
  }
  // Nothing was heard, so no action brought an ending listener back into service.
  EXPECT_EQ(log, "");
  EXPECT_THAT(host.takeWarnings(), IsEmpty());
}

}  // namespace
}  // namespace zelo::test
