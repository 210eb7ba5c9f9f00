// Named publish/subscribe: the model announces its changes here and the editing session listens.
// Delivery is synchronous, in subscription order, over a snapshot of the handlers, and a handler's failure
// never reaches the publisher.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::model {

struct Event {
  std::string type;
  std::string sheetId;
  std::vector<std::string> ranges;
  // Carried for the editing session's own events; the model leaves them at their defaults.
  std::string text;
  double number = 0.0;
  std::optional<std::int64_t> first;
  std::optional<std::int64_t> second;

  Event() = default;
  explicit Event(std::string_view name) : type(name) {}
};

class EventBus {
 public:
  using Handler = std::function<void(const Event&)>;
  using ErrorCallback = std::function<void(const std::string& event, const std::string& message)>;

  struct Entry {
    std::uint64_t id = 0;
    Handler handler;
  };

  // Move-only handle that unsubscribes when reset or destroyed; it must not outlive its bus.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(EventBus* bus, std::uint64_t id) : bus_(bus), id_(id) {}
    Subscription(Subscription&& other) noexcept : bus_(other.bus_), id_(other.id_) {
      other.bus_ = nullptr;
      other.id_ = 0;
    }
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset();
    std::uint64_t id() const { return id_; }
    bool active() const { return bus_ != nullptr; }

   private:
    EventBus* bus_ = nullptr;
    std::uint64_t id_ = 0;
  };

  EventBus() = default;
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;

  // Throws std::invalid_argument for an empty name or an empty handler.
  std::uint64_t subscribe(std::string_view event, Handler handler);
  // Removes the subscription with that id wherever it is; an unknown id changes nothing.
  void unsubscribe(std::uint64_t id);

  void emit(const Event& event);
  void suspend() { ++suspendCount_; }
  void resume() {
    if (suspendCount_ > 0) --suspendCount_;
  }
  bool suspended() const { return suspendCount_ > 0; }
  // True when an event of that name would reach at least one handler now; lets publishers skip building it.
  bool delivers(std::string_view event) const;

  void emitCellChanged(std::string sheetId, std::string address);
  void emitCellsChanged(std::string sheetId, std::vector<std::string> addresses);
  void emitSheetsChanged();
  void emitWorkbookLoaded();

  // Receives handler failures instead of standard error when set.
  ErrorCallback onError;

 private:
  void reportHandlerError(const std::string& event, const std::string& message);

  std::map<std::string, std::vector<std::shared_ptr<Entry>>, std::less<>> topics_;
  std::uint64_t nextId_ = 1;
  std::int32_t suspendCount_ = 0;
};

}  // namespace brivane::model
