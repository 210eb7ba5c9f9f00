#include "io/common/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <system_error>

#include "io/common/usable_cpus.h"

namespace brivane::io {
namespace {

// Deflating at level 9 gains little past eight cores.
constexpr unsigned kMostWorkers = 8;

}  // namespace

WorkerPool::WorkerPool(unsigned workers) {
  threads_.reserve(workers);
  try {
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // Fewer workers than asked: the callers take up the rest.
  }
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

WorkerPool& WorkerPool::shared() {
  // The cores the run may use, not those of the machine: under `taskset` or a container's quota the
  // others would only take turns on the same ones.
  static WorkerPool pool(std::min(usableCpus(), kMostWorkers));
  return pool;
}

bool WorkerPool::post(std::function<void()> job) {
  if (threads_.empty()) return false;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> guard(lock_);
      wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();  // a packaged task: what it throws goes to its future
  }
}

void WorkerPool::forEach(std::size_t count, const std::function<void(std::size_t)>& each) {
  if (count == 0) return;
  std::atomic<std::size_t> next{0};
  std::mutex failureLock;
  std::exception_ptr failure;
  const auto run = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        each(i);
      } catch (...) {
        const std::lock_guard<std::mutex> guard(failureLock);
        if (!failure) failure = std::current_exception();
        next = count;
      }
    }
  };
  // The helpers share this frame, so every one is waited for before it goes.
  std::vector<std::future<void>> helpers;
  const std::size_t helperCount = std::min<std::size_t>(workers(), count - 1);
  try {
    helpers.reserve(helperCount);
    for (std::size_t h = 0; h < helperCount; ++h) helpers.push_back(submit(run));
  } catch (...) {
    // Out of memory while queueing: the helpers already queued still see this frame.
    next = count;
    for (std::future<void>& helper : helpers) helper.wait();
    throw;
  }
  run();
  for (std::future<void>& helper : helpers) helper.wait();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace brivane::io
