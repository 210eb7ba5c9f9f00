// Gathering a sheet's rules with their copies shared. Conditional formats apply in priority order,
// the first matching rule deciding each part of a cell's look, so a copy is left out only behind an
// entry that applies no later and covers its cells, and two rules become one only where no other rule
// can come between them; validations have no order, and any two alike become one.
#include "edit/sheet_rule_list.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "core/ascii.h"
#include "edit/cf_rule.h"
#include "model/a1.h"

namespace brivane::edit {
namespace {

using core::Json;

// The range texts of an entry that can share them (its own, or those given for it); null for any other.
const std::vector<Json>* rangeTexts(const Json& entry, const Json* given = nullptr) {
  if (entry.kind() != Json::Kind::Object) return nullptr;
  const Json* ranges = given != nullptr ? given : entry.find("ranges");
  if (ranges == nullptr || ranges->kind() != Json::Kind::Array) return nullptr;
  for (const Json& range : ranges->elements()) {
    if (range.kind() != Json::Kind::String) return nullptr;
  }
  return &ranges->elements();
}

// Whether every text is a range: one that is not applies nowhere, and a writer names the entry that
// has no other, so such an entry keeps its own list.
bool allRanges(const std::vector<Json>& ranges) {
  return std::all_of(ranges.begin(), ranges.end(),
                     [](const Json& range) { return core::tryParseRange(range.stringValue()).has_value(); });
}

}  // namespace

bool cfRuleSharesRanges(const Json& rule) {
  if (rule.kind() != Json::Kind::Object) return false;
  const Json& type = rule["type"];
  switch (cfKindFromType(type.kind() == Json::Kind::String ? type.stringValue() : std::string_view())) {
    case CfKind::CellIs:
      for (const Json& value : rule["values"].elements()) {
        if (value.kind() != Json::Kind::String) continue;
        const std::string_view trimmed = core::trimAsciiSpace(value.stringValue());
        if (!trimmed.empty() && trimmed.front() == '=') return false;
      }
      return true;
    case CfKind::Text:
    case CfKind::Date:
    case CfKind::Unknown:
      return true;
    default:
      return false;
  }
}

SheetRuleList::SheetRuleList(Kind kind, SheetRuleLimits limits, bool prioritySorted)
    : kind_(kind), limits_(limits), prioritySorted_(prioritySorted) {}

std::uint64_t SheetRuleList::HeldRanges::hashOf(std::uint32_t entry, std::string_view range) {
  return std::hash<std::string_view>{}(range) ^ (std::uint64_t{entry} * 0x9E3779B97F4A7C15ULL);
}

std::size_t SheetRuleList::HeldRanges::find(std::uint64_t hash, std::uint32_t entry, std::string_view range) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.entry == kEmpty) return at;
    if (slot.hash == hash && slot.entry == entry && (*lists_[entry])[slot.place].stringValue() == range) return at;
  }
}

bool SheetRuleList::HeldRanges::contains(std::uint32_t entry, std::string_view range) const {
  if (slots_.empty()) return false;
  return slots_[find(hashOf(entry, range), entry, range)].entry != kEmpty;
}

void SheetRuleList::HeldRanges::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == kEmpty) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].entry != kEmpty) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

bool SheetRuleList::HeldRanges::insert(std::uint32_t entry, const std::vector<Json>& list, std::uint32_t place) {
  if (lists_.size() <= entry) lists_.resize(entry + 1, nullptr);
  lists_[entry] = &list;
  if ((used_ + 1) * 2 > slots_.size()) grow();
  const std::string_view range = list[place].stringValue();
  const std::uint64_t hash = hashOf(entry, range);
  Slot& slot = slots_[find(hash, entry, range)];
  if (slot.entry != kEmpty) return false;
  slot = Slot{hash, entry, place};
  ++used_;
  return true;
}

void SheetRuleList::HeldRanges::clear() {
  slots_.clear();
  lists_.clear();
  used_ = 0;
}

std::string SheetRuleList::bodyText(const Json& entry) const {
  std::string body;
  for (const auto& [key, value] : entry.members()) {
    if (key == "ranges") continue;
    if (kind_ == Kind::ConditionalFormats && (key == "id" || key == "priority")) continue;
    core::appendJsonString(body, key);
    body += ':';
    body += value.dump(-1);
    body += ',';
  }
  return body;
}

std::vector<Json>& SheetRuleList::growingRanges(std::size_t index) {
  Entry& entry = entries_[index];
  if (entry.lent == nullptr) return entry.own.find("ranges")->arrayElements();
  if (entry.joined == nullptr) entry.joined = std::make_unique<std::vector<Json>>(entry.lent->find("ranges")->elements());
  return *entry.joined;
}

SheetRuleList::Added SheetRuleList::join(std::size_t earlier) {
  if (fresh_.size() > limits_.ranges - ranges_) {
    ++leftOut_;
    return Added::LeftOut;
  }
  // A lent entry's list is copied first, in the same order: the ranges it holds keep their places.
  std::vector<Json>& list = growingRanges(earlier);
  for (const Json* range : fresh_) {
    list.push_back(*range);
    if (held_.insert(static_cast<std::uint32_t>(earlier), list, static_cast<std::uint32_t>(list.size() - 1))) {
      ++ranges_;
    } else {
      list.pop_back();  // twice in the new entry's own list
    }
  }
  return Added::Shared;
}

bool SheetRuleList::hasRoomFor(std::size_t ranges) const {
  return entries_.size() < limits_.entries && ranges <= limits_.ranges - ranges_;
}

SheetRuleList::Added SheetRuleList::add(const Json& entry, const Json* givenRanges, const std::string* givenBody) {
  return place(entry, givenRanges, givenBody, false);
}

SheetRuleList::Added SheetRuleList::lend(const Json& entry) { return place(entry, nullptr, nullptr, true); }

SheetRuleList::Added SheetRuleList::place(const Json& entry, const Json* givenRanges, const std::string* givenBody,
                                          bool lent) {
  const std::size_t position = added_++;
  const bool formats = kind_ == Kind::ConditionalFormats;
  // A priority that reads as none stands for the rule's place in the sheet's list.
  double priority = static_cast<double>(position) + 1;
  bool placeStandsIn = false;
  if (formats && !prioritySorted_ && entry.kind() == Json::Kind::Object) {
    const double read = numberOr(entry.find("priority"), std::numeric_limits<double>::quiet_NaN());
    placeStandsIn = std::isnan(read);
    if (!placeStandsIn) priority = read;
  }

  const std::vector<Json>* ranges = rangeTexts(entry, givenRanges);
  const bool sharing = ranges != nullptr && (!formats || cfRuleSharesRanges(entry)) && allRanges(*ranges);
  std::string ownBody;
  const std::string* body = givenBody;
  if (ranges != nullptr && body == nullptr) {
    ownBody = bodyText(entry);
    body = &ownBody;
  }
  // An earlier entry applies first when the list comes sorted, or when its priority is not later (an
  // equal one keeps the sheet's order).
  const auto appliesFirst = [&](std::size_t earlier) {
    return !formats || prioritySorted_ || priorities_[earlier] <= priority;
  };
  std::string exactKey;
  if (ranges != nullptr) {
    exactKey = *body;
    for (const Json& range : *ranges) {
      exactKey += '\x1e';
      exactKey += range.stringValue();
    }
    if (const auto same = sameAs_.find(exactKey); same != sameAs_.end() && appliesFirst(same->second)) {
      return Added::Duplicate;
    }
    if (const auto found = lastByBody_.find(*body); found != lastByBody_.end()) {
      const std::size_t earlier = found->second;
      if (sharing && shares_[earlier]) {
        const auto at = static_cast<std::uint32_t>(earlier);
        fresh_.clear();
        for (const Json& range : *ranges) {
          if (!held_.contains(at, range.stringValue())) fresh_.push_back(&range);
        }
        if (fresh_.empty() && appliesFirst(earlier)) return Added::Duplicate;
        // Joined, a rule's ranges take the earlier one's turn: only where nothing can come between them.
        const bool adjacent = !formats || (earlier + 1 == entries_.size() &&
                                           (prioritySorted_ || priorities_[earlier] == priority));
        if (adjacent) return join(earlier);
      }
    }
  }

  const std::size_t count = ranges != nullptr ? ranges->size() : 0;
  if (!hasRoomFor(count)) {
    ++leftOut_;
    return Added::LeftOut;
  }
  const std::size_t index = entries_.size();
  // An entry whose priority is written out is changed, so it is copied even when lent.
  const bool renumbered = placeStandsIn && index != position;
  Entry& kept = entries_.emplace_back();
  if (lent && !renumbered) {
    kept.lent = &entry;
  } else {
    kept.own = entry;
  }
  priorities_.push_back(priority);
  shares_.push_back(sharing);
  ranges_ += count;
  if (renumbered) kept.own.set("priority", priority);
  if (ranges == nullptr) return Added::Stored;
  if (givenRanges != nullptr) kept.own.set("ranges", *givenRanges);
  lastByBody_[*body] = index;
  // Of entries alike over the same ranges, the one that applies first stands for them.
  const auto [same, added] = sameAs_.try_emplace(std::move(exactKey), index);
  if (!added && priority < priorities_[same->second]) same->second = index;
  if (sharing) {
    const std::vector<Json>& list = kept.json().find("ranges")->elements();
    for (std::size_t i = 0; i < list.size(); ++i) {
      held_.insert(static_cast<std::uint32_t>(index), list, static_cast<std::uint32_t>(i));
    }
  }
  return Added::Stored;
}

Json SheetRuleList::take() {
  std::vector<Json> taken;
  taken.reserve(entries_.size());
  for (Entry& entry : entries_) {
    if (entry.lent == nullptr) {
      taken.push_back(std::move(entry.own));
      continue;
    }
    Json& copy = taken.emplace_back(*entry.lent);
    if (entry.joined != nullptr) copy.set("ranges", Json(std::move(*entry.joined)));
  }
  Json list(std::move(taken));
  entries_.clear();
  priorities_.clear();
  shares_.clear();
  lastByBody_.clear();
  sameAs_.clear();
  held_.clear();
  ranges_ = 0;
  return list;
}

}  // namespace brivane::edit
