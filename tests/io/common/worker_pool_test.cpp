#include "io/common/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "io/common/usable_cpus.h"

namespace brivane::io {
namespace {

// The threads of this process, as the kernel counts them.
int processThreads() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  }
  return -1;
}

TEST(WorkerPool, EveryIndexOnceOnTheCallerAndTheWorkers) {
  for (const unsigned workers : {0u, 1u, 4u}) {
    WorkerPool pool(workers);
    EXPECT_EQ(pool.workers(), workers);
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
      std::vector<std::atomic<int>> calls(count);
      std::mutex lock;
      std::set<std::thread::id> threads;
      pool.forEach(count, [&](std::size_t i) {
        ++calls[i];
        const std::lock_guard<std::mutex> guard(lock);
        threads.insert(std::this_thread::get_id());
      });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(calls[i], 1) << workers << " " << i;
      EXPECT_LE(threads.size(), workers + 1u);
      if (workers == 0 && count > 0) {
        EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
      }
    }
  }
}

// A failing call ends the loop: its exception reaches the caller, the calls not begun are skipped, and
// the pool goes on serving.
TEST(WorkerPool, TheFirstFailureReachesTheCaller) {
  WorkerPool pool(3);
  std::atomic<int> calls{0};
  EXPECT_THROW(pool.forEach(100'000,
                            [&](std::size_t i) {
                              ++calls;
                              if (i == 10) throw std::runtime_error("falla");
                              // Slow enough that the others cannot run out the loop while the
                              // failure unwinds (slowly, under the sanitizers).
                              std::this_thread::sleep_for(std::chrono::microseconds(200));
                            }),
               std::runtime_error);
  EXPECT_LT(calls.load(), 100'000);
  auto answer = pool.submit([] { return 42; });
  EXPECT_EQ(answer.get(), 42);
  auto failing = pool.submit([]() -> int { throw std::logic_error("mal"); });
  EXPECT_THROW(failing.get(), std::logic_error);
}

TEST(WorkerPool, WithoutWorkersATaskRunsAtOnceOnTheCaller) {
  WorkerPool pool(0);
  auto where = pool.submit([] { return std::this_thread::get_id(); });
  ASSERT_EQ(where.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(where.get(), std::this_thread::get_id());
}

// However much work goes through it, the shared pool adds at most one thread per core the process may
// use (and at most eight) to the process, once.
TEST(WorkerPool, TheSharedPoolBoundsTheProcessThreads) {
  WorkerPool& pool = WorkerPool::shared();
  EXPECT_GE(pool.workers(), 1u);
  EXPECT_LE(pool.workers(), std::min(usableCpus(), 8u));
  const int before = processThreads();
  ASSERT_GT(before, 0);
  std::vector<std::future<int>> results;
  for (int i = 0; i < 2'000; ++i) results.push_back(pool.submit([i] { return i * 2; }));
  for (int round = 0; round < 50; ++round) pool.forEach(64, [](std::size_t) {});
  for (int i = 0; i < 2'000; ++i) EXPECT_EQ(results[static_cast<std::size_t>(i)].get(), i * 2);
  EXPECT_EQ(processThreads(), before);
  EXPECT_EQ(&WorkerPool::shared(), &pool);
}

}  // namespace
}  // namespace brivane::io
