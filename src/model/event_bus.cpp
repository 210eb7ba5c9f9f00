/*
 * Keeps handlers in one list per event name and runs the matching list when an event is emitted.
 * subscribe returns an id, and unsubscribe, called directly or by a Subscription handle, removes
 * the handler by it. The named emit helpers build an Event and go through emit, which drops it
 * while the bus is suspended; nothing is queued for resume. Exceptions from handlers end in
 * reportHandlerError.
 */
#include "model/event_bus.h"

#include <cstdio>
#include <stdexcept>

namespace brivane::model {

EventBus::Subscription& EventBus::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // Gives up the subscription held so far before taking the other. The self-check above matters,
    // as reset would cancel the very id being moved.
    reset();
    bus_ = other.bus_;
    id_ = other.id_;
    other.bus_ = nullptr;
    other.id_ = 0;
  }
  return *this;
}

void EventBus::Subscription::reset() {
  if (bus_ != nullptr) bus_->unsubscribe(id_);
  bus_ = nullptr;
  id_ = 0;
}

std::uint64_t EventBus::subscribe(std::string_view event, Handler handler) {
  if (event.empty()) throw std::invalid_argument("Nombre de evento inválido: se esperaba una cadena no vacía");
  if (!handler) {
    throw std::invalid_argument("El manejador del evento \"" + std::string(event) + "\" debe ser una función");
  }
  // The id advances only on return, so a failed insertion uses none up.
  auto entry = std::make_shared<Entry>(Entry{nextId_, std::move(handler)});
  auto topic = topics_.find(event);
  if (topic == topics_.end()) topic = topics_.emplace(std::string(event), std::vector<std::shared_ptr<Entry>>{}).first;
  topic->second.push_back(std::move(entry));
  return nextId_++;
}

void EventBus::unsubscribe(std::uint64_t id) {
  for (auto topic = topics_.begin(); topic != topics_.end(); ++topic) {
    auto& entries = topic->second;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if ((*it)->id != id) continue;
      entries.erase(it);
      // Empty lists are dropped because delivers takes a name's presence for a handler.
      if (entries.empty()) topics_.erase(topic);
      return;
    }
  }
}

bool EventBus::delivers(std::string_view event) const {
  return suspendCount_ == 0 && topics_.find(event) != topics_.end();
}

void EventBus::emit(const Event& event) {
  if (suspendCount_ > 0) return;
  const auto topic = topics_.find(event.type);
  if (topic == topics_.end()) return;
  // Handlers may subscribe or unsubscribe while we deliver; the copy keeps this delivery's list fixed.
  const std::vector<std::shared_ptr<Entry>> snapshot = topic->second;
  // A handler removed during delivery still gets this event, and the shared pointers keep it alive
  // if it unsubscribes itself. Suspending midway does not stop the loop.
  for (const auto& entry : snapshot) {
    try {
      entry->handler(event);
    } catch (const std::exception& e) {
      reportHandlerError(event.type, e.what());
    } catch (...) {
      reportHandlerError(event.type, "unknown exception");
    }
  }
}

void EventBus::reportHandlerError(const std::string& event, const std::string& message) {
  // A set callback replaces the standard error output, even when it throws.
  if (onError) {
    try {
      onError(event, message);
    } catch (...) {
      // The callback is the last place a failure can go; it must not reach the publisher either.
    }
    return;
  }
  const std::string line = "[bus] Error en el manejador de \"" + event + "\": " + message + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void EventBus::emitCellChanged(std::string sheetId, std::string address) {
  Event event("cell:changed");
  event.sheetId = std::move(sheetId);
  event.ranges.push_back(std::move(address));
  emit(event);
}

void EventBus::emitCellsChanged(std::string sheetId, std::vector<std::string> addresses) {
  Event event("cells:changed");
  event.sheetId = std::move(sheetId);
  event.ranges = std::move(addresses);
  emit(event);
}

void EventBus::emitSheetsChanged() { emit(Event("sheets:changed")); }

void EventBus::emitWorkbookLoaded() { emit(Event("workbook:loaded")); }

}  // namespace brivane::model
