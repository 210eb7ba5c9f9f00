#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "model/numfmt/format_value.h"

namespace brivane::model::numfmt {
namespace {

// Codes no other test uses, so the cache state seen here is this test's own.
std::string freshCode(const char* tag, int i) { return std::string("\"") + tag + std::to_string(i) + "\"0"; }

TEST(FormatCache, HitsShareOneParse) {
  const auto first = cachedFormat("0,000;[Rojo]-0,000", defaultLocale());
  const auto second = cachedFormat("0,000;[Rojo]-0,000", defaultLocale());
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->sections.size(), 2u);
}

TEST(FormatCache, EmptiedWhenFull) {
  const FormatLocale& locale = defaultLocale();
  const std::string probe = "\"probe\"0,0";
  auto held = cachedFormat(probe, locale);

  // Add codes until the probe's entry disappears: that insertion emptied the map, which now holds
  // exactly the last fresh code and the re-parsed probe.
  int i = 0;
  for (; i < 5000; ++i) {
    cachedFormat(freshCode("a", i), locale);
    const auto again = cachedFormat(probe, locale);
    if (again.get() != held.get()) {
      held = again;
      break;
    }
  }
  ASSERT_LT(i, 5000) << "the cache never emptied";
  EXPECT_EQ(held->sections.size(), 1u);  // entries handed out stay valid across the clearing

  for (int k = 0; k < 1022; ++k) cachedFormat(freshCode("b", k), locale);  // 1024 entries now
  EXPECT_EQ(cachedFormat(probe, locale).get(), held.get());
  cachedFormat(freshCode("c", 0), locale);  // the next new code empties the map first
  EXPECT_NE(cachedFormat(probe, locale).get(), held.get());
}

TEST(FormatCache, ConcurrentUse) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 3000; ++i) {
        const std::string code = "\"t" + std::to_string((i + t) % 1500) + "\"0,0";
        const auto result = formatNumber(2.25, code, defaultLocale());
        if (result.text != "t" + std::to_string((i + t) % 1500) + "2,3") ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace brivane::model::numfmt
