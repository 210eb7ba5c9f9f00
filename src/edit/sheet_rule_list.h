// A sheet's conditional formats or data validations gathered one entry at a time, so that copies cost
// next to nothing: an entry that an earlier one already holds whole is not kept, and entries alike but
// for their ranges become one entry whose range list grows, wherever that leaves what every cell shows
// as it was. Past a stated number of entries or ranges, the rest is left out and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace brivane::edit {

// What a sheet keeps of each of its two lists when a file brings them: entries (rules, validations),
// and ranges among all of them. Real workbooks stay far below; each entry costs about a kilobyte.
inline constexpr std::size_t kMaxSheetRules = 100'000;
inline constexpr std::size_t kMaxSheetRuleRanges = 2'000'000;

// Whether a conditional-format rule tests each cell of its ranges alone, the same way wherever its
// ranges lie: a comparison with constants, a text or a date test, or a type no test knows. Such a rule
// over one list of ranges and the same rule over another make one rule over both. A rule that looks
// at all of its cells (duplicates, ranks, averages, bars, scales, icons) or that shifts a formula from
// its first cell does not.
bool cfRuleSharesRanges(const core::Json& rule);

struct SheetRuleLimits {
  std::size_t entries = kMaxSheetRules;
  std::size_t ranges = kMaxSheetRuleRanges;
};

class SheetRuleList {
 public:
  enum class Kind : std::int32_t { ConditionalFormats = 0, Validations = 1 };
  enum class Added : std::int32_t {
    Stored = 0,     // kept as an entry of its own (a copy)
    Shared = 1,     // its ranges joined an earlier entry's
    Duplicate = 2,  // an earlier entry already does all it does
    LeftOut = 3,    // past the limits
  };

  // `prioritySorted`: conditional formats come in the order they apply (a writer's walk), so each rule
  // may join the one before it. Otherwise they come in the sheet's order, and a rule joins the one
  // before it only when both have the same priority; the priority of a kept rule that falls back to
  // its position is written out, so that leaving copies out moves no rule's turn.
  explicit SheetRuleList(Kind kind, SheetRuleLimits limits = {}, bool prioritySorted = false);

  // Validations and conditional-format rules hold their ranges as an array of texts under "ranges";
  // anything else is kept as it comes, never shared. A rule's "id" and "priority" do not tell copies
  // apart. `ranges`, when given, are the entry's ranges in place of its own "ranges" member (a
  // placeholder), copied in only when the entry is kept: one list may serve many entries. `body`, when
  // given, is bodyHash of the entry, worked out once for many.
  Added add(const core::Json& entry, const core::Json* ranges = nullptr, const std::uint64_t* body = nullptr);
  // The same for an entry the list refers to without copying it (it must outlive the list): a writer's
  // walk over a sheet's own lists. The ranges other entries join to it are held beside it.
  Added lend(const core::Json& entry);
  // What tells an entry from its copies: all of it but its ranges (and a rule's id and priority). Two
  // entries alike in that have the same hash; entries with the same hash are compared member by member.
  std::uint64_t bodyHash(const core::Json& entry) const;
  bool sameBody(const core::Json& a, const core::Json& b) const;
  // Whether no entry and no range can be added: only copies can still be taken.
  bool full() const { return entries_.size() >= limits_.entries || ranges_ >= limits_.ranges; }
  // How many more ranges the list may hold, in new entries or joined to kept ones.
  std::size_t rangesLeft() const { return limits_.ranges - ranges_; }
  std::size_t leftOut() const { return leftOut_; }
  std::size_t size() const { return entries_.size(); }
  // The entry kept last, which was added (not lent); there must be one.
  core::Json& back() { return entries_.back().own; }
  // The list, as an array; the builder is left empty.
  core::Json take();
  // fn(const core::Json& entry, const std::vector<core::Json>* ranges) over the entries kept, in order:
  // `ranges`, when not null, stands for the "ranges" of a lent entry that others joined.
  template <class Fn>
  void forEachEntry(Fn&& fn) const {
    for (const Entry& entry : entries_) fn(entry.json(), entry.joined.get());
  }

 private:
  // Which range texts each sharing entry holds: open addressing over (entry, place in its list).
  class HeldRanges {
   public:
    bool contains(std::uint32_t entry, std::string_view range) const;
    // The range at `place` of the entry's list, which `list` is (it must outlive the index); false when
    // the entry held that text already.
    bool insert(std::uint32_t entry, const std::vector<core::Json>& list, std::uint32_t place);
    void clear();

   private:
    struct Slot {
      std::uint64_t hash = 0;
      std::uint32_t entry = kEmpty;
      std::uint32_t place = 0;
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    static std::uint64_t hashOf(std::uint32_t entry, std::string_view range);
    std::size_t find(std::uint64_t hash, std::uint32_t entry, std::string_view range) const;  // a slot
    void grow();

    std::vector<Slot> slots_;
    std::vector<const std::vector<core::Json>*> lists_;  // by entry
    std::size_t used_ = 0;
  };

  // Entries by a hash of what they hold: open addressing over their positions, the caller telling which
  // of the entries with a hash is the one it looks for.
  class EntryTable {
   public:
    // The position of the entry with that hash that `same` accepts, to be read or replaced; null when none.
    template <class Same>
    std::uint32_t* find(std::uint64_t hash, const Same& same) {
      if (slots_.empty()) return nullptr;
      const std::size_t mask = slots_.size() - 1;
      for (std::size_t at = hash & mask; slots_[at].entry != kEmpty; at = (at + 1) & mask) {
        if (slots_[at].hash == hash && same(slots_[at].entry)) return &slots_[at].entry;
      }
      return nullptr;
    }
    void insert(std::uint64_t hash, std::uint32_t entry);
    void clear();

   private:
    struct Slot {
      std::uint64_t hash = 0;
      std::uint32_t entry = kEmpty;
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
  };

  struct Entry {
    core::Json own;                   // an entry added
    const core::Json* lent = nullptr;  // an entry lent
    std::unique_ptr<std::vector<core::Json>> joined;  // a lent entry's ranges, once others joined them
    const core::Json& json() const { return lent != nullptr ? *lent : own; }
  };

  Added place(const core::Json& entry, const core::Json* ranges, const std::uint64_t* body, bool lent);
  // Whether a member of an entry tells it from its copies.
  bool bodyMember(std::string_view key) const;
  // Whether the entry kept at `index` began with exactly these ranges.
  bool keptWith(std::size_t index, const std::vector<core::Json>& ranges) const;
  bool hasRoomFor(std::size_t ranges) const;
  // The range list that the entry's ranges grow in.
  std::vector<core::Json>& growingRanges(std::size_t index);
  // Appends the fresh ranges to the entry.
  Added join(std::size_t earlier);

  Kind kind_;
  SheetRuleLimits limits_;
  bool prioritySorted_;
  std::size_t added_ = 0;  // entries offered so far: the position of the next one in the sheet
  std::size_t ranges_ = 0;
  std::size_t leftOut_ = 0;
  std::vector<Entry> entries_;
  std::vector<double> priorities_;      // per entry (conditional formats)
  std::vector<bool> shares_;            // per entry: may take other entries' ranges
  std::vector<std::uint32_t> firstRanges_;  // per entry: how many ranges it came with (its list's first)
  EntryTable lastByBody_;               // the latest entry of each body
  EntryTable sameAs_;                   // of each body with the ranges it came with: the first to apply
  HeldRanges held_;
  std::vector<const core::Json*> fresh_;  // the ranges of the entry being added that its like lacks
};

}  // namespace brivane::edit
