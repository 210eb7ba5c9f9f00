/*
 * Exercises EventBus from the caller's side: subscribe by name, emit, then compare what the
 * handlers recorded. Each test builds its own bus, and its lambdas write into local variables
 * captured by reference, so emissions must happen while those locals live. Emission is expected to
 * be synchronous, since results are checked right after the call. The tests cover matching and
 * order, list changes and exceptions during delivery, nested suspension, and handles that
 * unsubscribe when they are reset or destroyed.
 */
#include "model/event_bus.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brivane::model {
namespace {

TEST(EventBus, DeliversInSubscriptionOrderByExactName) {
  EventBus bus;
  std::vector<std::string> calls;
  bus.subscribe("cell:changed", [&](const Event&) { calls.push_back("a"); });
  bus.subscribe("Cell:changed", [&](const Event&) { calls.push_back("other case"); });
  bus.subscribe("cells:changed", [&](const Event&) { calls.push_back("other name"); });
  bus.subscribe("cell:changed", [&](const Event& e) {
    calls.push_back("b");
    EXPECT_EQ(e.sheetId, "s1");
    EXPECT_EQ(e.ranges, std::vector<std::string>{"B3"});
    // emitCellChanged fills in only the sheet id and one range, so the other fields must still
    // hold their empty, zero or false state.
    EXPECT_TRUE(e.text.empty());
    EXPECT_EQ(e.number, 0.0);
    EXPECT_FALSE(e.first);
    EXPECT_FALSE(e.second);
  });
  bus.emitCellChanged("s1", "B3");
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  bus.emit(Event("nobody"));
  EXPECT_EQ(calls.size(), 2u);
}

TEST(EventBus, ModelEvents) {
  EventBus bus;
  std::vector<Event> seen;
  for (const char* name : {"cells:changed", "sheets:changed", "workbook:loaded"}) {
    // The event is copied, so it can be inspected after the emission has ended.
    bus.subscribe(name, [&](const Event& e) { seen.push_back(e); });
  }
  bus.emitCellsChanged("s2", {"A1", "B2"});
  bus.emitSheetsChanged();
  bus.emitWorkbookLoaded();
  // Must abort the test on failure, because the lines below index three entries.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].type, "cells:changed");
  EXPECT_EQ(seen[0].ranges, (std::vector<std::string>{"A1", "B2"}));
  EXPECT_EQ(seen[1].type, "sheets:changed");
  EXPECT_TRUE(seen[1].sheetId.empty());
  EXPECT_EQ(seen[2].type, "workbook:loaded");
}

TEST(EventBus, ChangesDuringDeliveryApplyFromTheNextEmission) {
  EventBus bus;
  int late = 0;
  int second = 0;
  // Declared before the first handler, which captures it by reference; the real id arrives with
  // the second subscribe, still ahead of the first emission.
  std::uint64_t secondId = 0;
  bool first = true;
  bus.subscribe("e", [&](const Event&) {
    // Restricts the list changes to the first emission, so the second one runs over a settled
    // list.
    if (!first) return;
    first = false;
    bus.subscribe("e", [&](const Event&) { ++late; });
    bus.unsubscribe(secondId);
  });
  secondId = bus.subscribe("e", [&](const Event&) { ++second; });
  bus.emit(Event("e"));
  EXPECT_EQ(late, 0);
  EXPECT_EQ(second, 1);  // removed during the emission, still called in it
  bus.emit(Event("e"));
  EXPECT_EQ(late, 1);
  EXPECT_EQ(second, 1);
}

TEST(EventBus, HandlerFailuresGoToStandardError) {
  EventBus bus;
  int after = 0;
  bus.subscribe("cell:changed", [](const Event&) { throw std::runtime_error("boom"); });
  bus.subscribe("cell:changed", [](const Event&) { throw 42; });
  // Comes after both throwing handlers, so its count shows that a failure does not stop the
  // delivery. A non-standard exception such as 42 has no message and is reported with a fixed
  // text.
  bus.subscribe("cell:changed", [&](const Event&) { ++after; });
  testing::internal::CaptureStderr();
  bus.emitCellChanged("s1", "A1");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "[bus] Error en el manejador de \"cell:changed\": boom\n"
            "[bus] Error en el manejador de \"cell:changed\": unknown exception\n");
  EXPECT_EQ(after, 1);
}

TEST(EventBus, ErrorCallbackReplacesStandardError) {
  EventBus bus;
  std::vector<std::string> reports;
  bus.onError = [&](const std::string& event, const std::string& message) {
    reports.push_back(event + "|" + message);
    // Thrown after the report is stored: an exception from the callback must neither leave emit
    // nor be printed to standard error.
    throw std::runtime_error("swallowed");
  };
  bus.subscribe("x", [](const Event&) { throw std::logic_error("bad"); });
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(bus.emit(Event("x")));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(reports, std::vector<std::string>{"x|bad"});
}

TEST(EventBus, SuspensionNestsAndDrops) {
  EventBus bus;
  int calls = 0;
  bus.subscribe("e", [&](const Event&) { ++calls; });
  bus.suspend();
  bus.suspend();
  // Two suspends and one resume leave a depth of 1, so the bus still drops events and delivers
  // answers false despite the handler.
  bus.resume();
  bus.emit(Event("e"));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(bus.delivers("e"));
  bus.resume();
  bus.emit(Event("e"));
  EXPECT_EQ(calls, 1);  // dropped events are not replayed
  bus.resume();
  bus.resume();
  // Had the two extra resumes taken the depth to -2, this suspend would only reach -1 and the bus
  // would not count as suspended.
  bus.suspend();
  EXPECT_TRUE(bus.suspended());  // resume at 0 stayed at 0
  bus.resume();
  EXPECT_TRUE(bus.delivers("e"));
  EXPECT_FALSE(bus.delivers("f"));
}

TEST(EventBus, SubscribeChecksAndIds) {
  EventBus bus;
  EXPECT_EQ(bus.subscribe("a", [](const Event&) {}), 1u);
  try {
    bus.subscribe("", [](const Event&) {});
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Nombre de evento inválido: se esperaba una cadena no vacía");
  }
  try {
    bus.subscribe("cell:changed", EventBus::Handler());
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "El manejador del evento \"cell:changed\" debe ser una función");
  }
  // The two rejected calls used up no id, so the sequence goes on from 1 to 2.
  EXPECT_EQ(bus.subscribe("a", [](const Event&) {}), 2u);
}

TEST(EventBus, SubscriptionHandles) {
  EventBus bus;
  int calls = 0;
  {
    EventBus::Subscription handle(&bus, bus.subscribe("e", [&](const Event&) { ++calls; }));
    EventBus::Subscription moved(std::move(handle));
    // Reading the moved-from handle is intended: it must be inactive with id 0, so that only the
    // new owner can remove the handler.
    EXPECT_FALSE(handle.active());
    EXPECT_EQ(handle.id(), 0u);
    handle.reset();  // an empty handle changes nothing
    bus.emit(Event("e"));
    EXPECT_EQ(calls, 1);
    moved.reset();
    moved.reset();
    bus.emit(Event("e"));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(bus.delivers("e"));  // the last handler took the name with it

    EventBus::Subscription kept(&bus, bus.subscribe("e", [&](const Event&) { ++calls; }));
    EventBus::Subscription target;
    // Move assignment passes the subscription to target, whose destruction at the end of the block
    // removes the handler; the emission after the block therefore leaves calls at 2.
    target = std::move(kept);
    bus.emit(Event("e"));
    EXPECT_EQ(calls, 2);
  }
  bus.emit(Event("e"));
  EXPECT_EQ(calls, 2);
  // An id that was never handed out is ignored without an exception.
  bus.unsubscribe(12345);
}

}  // namespace
}  // namespace brivane::model
