#include <deque>
#include <optional>
#include <stdexcept>

#include <standin/embedding/value.hpp>
#include <tests/objects/nodes.hpp>
#include <zelo/core/event_info.hpp>
#include <zelo/objects/listener_list.hpp>

namespace zelo::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Event data of the test's own making.
class Ping final : public ZELEventData {
 public:
  explicit Ping(ZELInterface* source) : source_(source) {}

  ZELNameID getEventName() const override { return "Ping"; }
  ZELInterfacePtr getSource() const override { return source_; }
  ZELEventData* clone() const override { return new Ping(source_); }
  void destroy() override { delete this; }
  qvArray* getEventDataArray() override { return nullptr; }

 private:
  ZELInterface* source_;
};

void ping(ZELInterface* sender, ZELInterface* source) {
  Ping data(source);
  sender->notify(anybody(), "Ping", &data);
}

/// A listener that ends itself in its first run, and says when its operation goes.
struct SelfEnding final : ZELListenerOp {
  explicit SelfEnding(Log& log) : log(log) {}
  ~SelfEnding() override { log.push_back("deleted"); }
  void notify(ZELEventData*) override {
    listener->destroy();
    log.push_back("ran");
  }

  Log& log;
  ZELListener* listener = ZELListener::createListener(this);
};

class Listeners : public testing::Test {
 protected:
  /// An event that counts its listeners.
  struct PingInfo final : ZELEventInfo {
    explicit PingInfo(int& count) : count(count) {}

    char const* getName() const override { return "Ping"; }
    char const* getDescription() const override { return nullptr; }
    char const* getDetailedDescription() const override { return nullptr; }
    bool isVisible() const override { return true; }
    ZELNameID getEventDataClassID() const override { return "event.EventData"; }
    MemberAccess getNotifyAccess() const override { return MemberAccess::Public; }
    MemberAccess getListenAccess() const override { return MemberAccess::Public; }
    void notifyAdd(ZELInterfacePtr const&) override { ++count; }
    void notifyRemove(ZELInterfacePtr const&) override { --count; }
    bool isDestructible() const override { return true; }

    int& count;
  };

  Listeners() {
    cls_.populate([this](ZELClass& cls) { cls.addEvent(new PingInfo(registrations_)); });
    a_ = cls_.make();
    b_ = cls_.make();
  }

  auto logging(std::string const& entry) {
    return [this, entry](ZELEventData&) { log_.push_back(entry); };
  }

  int registrations_ = 0;
  Log log_;
  NativeClass cls_{"ListenerSource"};
  ZELInterfacePtr a_;
  ZELInterfacePtr b_;
};

TEST_F(Listeners, RunNewestFirstAndSurviveEachOthersErrors) {
  std::size_t const contexts = standin::openContextCount();
  std::deque<NativeListener> listeners;
  Log expected;
  for (int i = 0; i < 12; ++i) {
    expected.insert(expected.begin(), std::to_string(i));
    listeners
        .emplace_back([this, i](ZELEventData&) {
          log_.push_back(std::to_string(i));
          throw std::runtime_error("dropped");
        })
        .hear(a_, "Ping");
  }
  ping(a_, a_);
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(standin::openContextCount(), contexts);
}

TEST_F(Listeners, HearOnlyTheirOwnSenderAndSource) {
  NativeListener listener(logging("heard"));
  listener->addSource(a_, b_, "Ping");
  ping(a_, a_);
  ping(b_, b_);
  EXPECT_THAT(log_, IsEmpty());
  ping(a_, b_);
  EXPECT_THAT(log_, ElementsAre("heard"));
}

TEST_F(Listeners, WithoutDataHearThePlainEventOfTheSenderAndWithoutAnOperationNothing) {
  NativeListener listener([this](ZELEventData& data) {
    bool const fromA = data.getSource().get() == a_.get();
    log_.push_back(std::string(data.getEventName().c_str()) + (fromA ? " of a" : " of another"));
  });
  listener.hear(a_, "Ping");
  ZELListenerPtr const silent(ZELListener::createListener(nullptr));
  silent->addSource(a_, a_, "Ping");
  a_->notify(anybody(), "Ping", nullptr);
  b_->notify(anybody(), "Ping", nullptr);
  EXPECT_THAT(log_, ElementsAre("Ping of a"));
}

TEST_F(Listeners, TheRecursionLimitCountsFiringsAndRuns) {
  struct Case {
    std::uint32_t limit;
    int registrations;
    bool refires;
    int runs;
  };
  for (Case const& row : {Case{0, 1, true, 1}, Case{1, 1, true, 1}, Case{2, 1, true, 2},
                          Case{4, 1, true, 3}, Case{0, 2, false, 0}, Case{1, 2, false, 2}}) {
    int runs = 0;
    NativeListener listener([&](ZELEventData&) {
      ++runs;
      if (row.refires) ping(a_, a_);
    });
    listener->setRecursionLimit(row.limit);
    for (int i = 0; i < row.registrations; ++i) listener.hear(a_, "Ping");
    ping(a_, a_);
    EXPECT_EQ(runs, row.runs) << "limit " << row.limit << ", registered " << row.registrations;
  }
}

TEST_F(Listeners, OneThatIsDestroyedDuringAFiringGoesWhenThatEnds) {
  NativeListener last(logging("last"));
  last.hear(a_, "Ping");
  ZELListener* const listener = (new SelfEnding(log_))->listener;
  listener->setRecursionLimit(1);
  listener->addSource(a_, a_, "Ping");
  listener->addSource(a_, a_, "Ping");

  ping(a_, a_);
  EXPECT_THAT(log_, ElementsAre("ran", "last", "deleted"));
  EXPECT_EQ(registrations_, 1);
}

// A chain of one is fired without a copy of it: what its listener does to the chain still waits
// for the next firing, and a listener that ends itself still goes when its run is over.
TEST_F(Listeners, ALoneListenerChangesItsChainForTheNextFiringOnly) {
  std::optional<NativeListener> added;
  NativeListener lone([&](ZELEventData&) {
    log_.push_back("lone");
    if (!added) added.emplace(logging("added")).hear(a_, "Ping");
  });
  lone.hear(a_, "Ping");
  ping(a_, a_);
  EXPECT_THAT(log_, ElementsAre("lone"));
  ping(a_, a_);
  EXPECT_THAT(log_, ElementsAre("lone", "added", "lone"));

  log_.clear();
  (new SelfEnding(log_))->listener->addSource(b_, b_, "Ping");
  ping(b_, b_);
  ping(b_, b_);
  EXPECT_THAT(log_, ElementsAre("ran", "deleted"));
}

TEST_F(Listeners, AnUnknownExceptionPassesAndLeavesNobodyMute) {
  NativeListener second(logging("second"));
  NativeListener first([&](ZELEventData&) {
    log_.push_back("first");
    if (log_.size() == 1) throw 42;
  });
  second.hear(a_, "Ping");
  first.hear(a_, "Ping");
  EXPECT_THROW(ping(a_, a_), int);
  ping(a_, a_);
  EXPECT_THAT(log_, ElementsAre("first", "first", "second"));
}

TEST_F(Listeners, RemoveSourceEndsTheMatchingRegistrationElseTheOldest) {
  NativeListener listener(
      [&](ZELEventData& data) { log_.push_back(data.getSource() == a_ ? "a" : "b"); });
  listener.hear(a_, "Ping").hear(b_, "Ping");
  EXPECT_EQ(registrations_, 2);
  listener->removeSource(b_, b_, "Ping");
  ping(a_, a_);
  ping(b_, b_);
  EXPECT_THAT(log_, ElementsAre("a"));

  for (int i = 0; i < 2; ++i) listener->removeSource(nullptr, nullptr, "Ping");
  EXPECT_EQ(registrations_, 0);
}

TEST_F(Listeners, OutliveTheirTargetsAndTheirSources) {
  NativeListener listener(logging("heard"));
  ZELInterfacePtr const survivor = cls_.make();
  listener.hear(a_, "Ping");
  listener->addSource(survivor, b_, "Ping");
  a_.release();
  b_.release();
  // A source that has lost its class is not asked for its event.
  EXPECT_EQ(registrations_, 2);
  EXPECT_EQ(omStealListenerList(survivor), nullptr);
}

TEST_F(Listeners, AListMovesToAnotherObject) {
  ZELInterfacePtr const source = cls_.make();
  NativeListener replaced(logging("replaced"));
  std::optional<NativeListener> moved(logging("moved"));
  replaced->addSource(b_, source, "Ping");
  (*moved)->addSource(a_, source, "Ping");

  void* const list = omStealListenerList(a_);
  ping(a_, source);
  a_.release();
  omSetListenerList(b_, list);
  ping(b_, source);
  EXPECT_THAT(log_, ElementsAre("moved"));

  moved.reset();
  EXPECT_EQ(registrations_, 0);
  EXPECT_EQ(omStealListenerList(b_), nullptr);
}

TEST(EventData, BecomesANewObjectOfItsClassOnEachRequest) {
  Nodes nodes("EventDataNode");
  ZELInterfacePtr const parent = nodes.make();
  standin::Values arrays;
  NativeListener listener([&](ZELEventData& data) {
    for (int i = 0; i < 2; ++i) arrays.push_back(standin::Value::adopt(data.getEventDataArray()));
  });
  listener.hear(parent, "ObjectChildAdded");
  ZELInterfacePtr const child = nodes.makeChild(parent);

  ASSERT_EQ(arrays.size(), 2u);
  EXPECT_NE(arrays[0], arrays[1]);
  EXPECT_EQ(arrays[0].className(), "event.ChildEvent");
  EXPECT_EQ(arrays[0].get("EventName").text(), "ObjectChildAdded");
  EXPECT_EQ(omGetArrayElement(arrays[0].get("Child").array(), 0), child);
}

}  // namespace
}  // namespace zelo::test
