// Gathering a sheet's rules with their copies shared. Conditional formats apply in priority order,
// the first matching rule deciding each part of a cell's look, so a copy is left out only behind an
// entry that applies no later and covers its cells, and two rules become one only where no other rule
// can come between them; validations have no order, and any two alike become one.
#include "edit/sheet_rule_list.h"

#include <algorithm>
#include <bit>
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

constexpr std::uint64_t kSeed = 0xCBF29CE484222325ULL;

// Every bit of both reaches every bit of the result (murmur3's finaliser): the tables index by the low bits,
// and numbers that differ only in their high bits must not crowd one slot.
std::uint64_t mix(std::uint64_t hash, std::uint64_t value) {
  std::uint64_t x = hash ^ (value + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2));
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDULL;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ULL;
  x ^= x >> 33;
  return x;
}

std::uint64_t textHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

// Numbers alike print alike: 0 and -0 are one number.
std::uint64_t numberBits(double x) { return std::bit_cast<std::uint64_t>(x == 0 ? 0.0 : x); }

std::uint64_t valueHash(std::uint64_t hash, const Json& value) {
  hash = mix(hash, static_cast<std::uint64_t>(value.kind()));
  switch (value.kind()) {
    case Json::Kind::Bool: return mix(hash, value.asBool(false) ? 1 : 2);
    case Json::Kind::Number: return mix(hash, numberBits(value.asNumber(0)));
    case Json::Kind::String: return mix(hash, textHash(value.stringValue()));
    case Json::Kind::Array:
      for (const Json& element : value.elements()) hash = valueHash(hash, element);
      return mix(hash, value.size());
    case Json::Kind::Object:
      for (const auto& [key, member] : value.members()) hash = valueHash(mix(hash, textHash(key)), member);
      return mix(hash, value.size());
    default: return hash;
  }
}

// Members in the same order, each alike: what prints as the same text.
bool sameValue(const Json& a, const Json& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Json::Kind::Bool: return a.asBool(false) == b.asBool(false);
    case Json::Kind::Number: return numberBits(a.asNumber(0)) == numberBits(b.asNumber(0));
    case Json::Kind::String: return a.stringValue() == b.stringValue();
    case Json::Kind::Array:
      return std::equal(a.elements().begin(), a.elements().end(), b.elements().begin(), b.elements().end(), sameValue);
    case Json::Kind::Object:
      return std::equal(a.members().begin(), a.members().end(), b.members().begin(), b.members().end(),
                        [](const auto& x, const auto& y) { return x.first == y.first && sameValue(x.second, y.second); });
    default: return true;
  }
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

bool SheetRuleList::bodyMember(std::string_view key) const {
  return key != "ranges" && (kind_ != Kind::ConditionalFormats || (key != "id" && key != "priority"));
}

std::uint64_t SheetRuleList::bodyHash(const Json& entry) const {
  std::uint64_t hash = kSeed;
  for (const auto& [key, value] : entry.members()) {
    if (bodyMember(key)) hash = valueHash(mix(hash, textHash(key)), value);
  }
  return hash;
}

bool SheetRuleList::sameBody(const Json& a, const Json& b) const {
  const auto& left = a.members();
  const auto& right = b.members();
  auto l = left.begin();
  auto r = right.begin();
  for (;;) {
    while (l != left.end() && !bodyMember(l->first)) ++l;
    while (r != right.end() && !bodyMember(r->first)) ++r;
    if (l == left.end() || r == right.end()) return l == left.end() && r == right.end();
    if (l->first != r->first || !sameValue(l->second, r->second)) return false;
    ++l;
    ++r;
  }
}

void SheetRuleList::EntryTable::insert(std::uint64_t hash, std::uint32_t entry) {
  if ((used_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.entry != kEmpty) insert(slot.hash, slot.entry);
    }
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].entry != kEmpty) at = (at + 1) & mask;
  slots_[at] = Slot{hash, entry};
  ++used_;
}

void SheetRuleList::EntryTable::clear() {
  slots_.clear();
  used_ = 0;
}

bool SheetRuleList::keptWith(std::size_t index, const std::vector<Json>& ranges) const {
  const Entry& entry = entries_[index];
  const std::vector<Json>& list = entry.joined != nullptr ? *entry.joined : entry.json().find("ranges")->elements();
  if (firstRanges_[index] != ranges.size()) return false;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (list[i].stringValue() != ranges[i].stringValue()) return false;
  }
  return true;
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

SheetRuleList::Added SheetRuleList::add(const Json& entry, const Json* givenRanges, const std::uint64_t* givenBody) {
  return place(entry, givenRanges, givenBody, false);
}

SheetRuleList::Added SheetRuleList::lend(const Json& entry) { return place(entry, nullptr, nullptr, true); }

SheetRuleList::Added SheetRuleList::place(const Json& entry, const Json* givenRanges, const std::uint64_t* givenBody,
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
  const std::uint64_t body = ranges == nullptr ? 0 : givenBody != nullptr ? *givenBody : bodyHash(entry);
  // An earlier entry applies first when the list comes sorted, or when its priority is not later (an
  // equal one keeps the sheet's order).
  const auto appliesFirst = [&](std::size_t earlier) {
    return !formats || prioritySorted_ || priorities_[earlier] <= priority;
  };
  const auto alike = [&](std::uint32_t earlier) { return sameBody(entries_[earlier].json(), entry); };
  const auto sameRanges = [&](std::uint32_t earlier) { return alike(earlier) && keptWith(earlier, *ranges); };
  std::uint64_t exact = body;
  if (ranges != nullptr) {
    for (const Json& range : *ranges) exact = mix(exact, textHash(range.stringValue()));
    if (const std::uint32_t* same = sameAs_.find(exact, sameRanges); same != nullptr && appliesFirst(*same)) {
      return Added::Duplicate;
    }
    if (const std::uint32_t* found = lastByBody_.find(body, alike)) {
      const std::size_t earlier = *found;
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
  firstRanges_.push_back(static_cast<std::uint32_t>(count));
  ranges_ += count;
  if (renumbered) kept.own.set("priority", priority);
  if (ranges == nullptr) return Added::Stored;
  if (givenRanges != nullptr) kept.own.set("ranges", *givenRanges);
  const auto at = static_cast<std::uint32_t>(index);
  if (std::uint32_t* latest = lastByBody_.find(body, alike)) {
    *latest = at;
  } else {
    lastByBody_.insert(body, at);
  }
  // Of entries alike over the same ranges, the one that applies first stands for them.
  if (std::uint32_t* same = sameAs_.find(exact, sameRanges)) {
    if (priority < priorities_[*same]) *same = at;
  } else {
    sameAs_.insert(exact, at);
  }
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
  firstRanges_.clear();
  lastByBody_.clear();
  sameAs_.clear();
  held_.clear();
  ranges_ = 0;
  return list;
}

}  // namespace brivane::edit
