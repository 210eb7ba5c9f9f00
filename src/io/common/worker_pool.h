// The one set of worker threads of a run, shared by every writer that compresses on several cores (the
// blocks of large XLSX parts, the streams of a PDF). It is started on first use with one worker per core
// the process may use (its affinity mask and CPU quota, at most eight) and lives until the program ends,
// so a run never holds more threads than those cores plus the one that started it, however many parts
// or pages it writes.
#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <thread>
#include <type_traits>
#include <vector>

namespace brivane::io {

class WorkerPool {
 public:
  // Starts up to `workers` threads; those the system refuses are done without.
  explicit WorkerPool(unsigned workers);
  // Runs what is still queued, then joins the workers.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The run's pool.
  static WorkerPool& shared();

  unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

  // Queues the task; its future gives the result or rethrows what it threw. Without workers the task
  // runs at once on the calling thread.
  template <class Task>
  auto submit(Task task) -> std::future<std::invoke_result_t<Task&>> {
    using Result = std::invoke_result_t<Task&>;
    auto job = std::make_shared<std::packaged_task<Result()>>(std::move(task));
    std::future<Result> future = job->get_future();
    if (!post([job] { (*job)(); })) (*job)();
    return future;
  }

  // Calls `each(i)` for every i below `count`, on the calling thread and on as many workers as help,
  // and returns once every call has returned; the first exception is rethrown here, and the calls not
  // yet begun are then skipped. Not for a task that already runs on a worker: it could wait for itself.
  void forEach(std::size_t count, const std::function<void(std::size_t)>& each);

 private:
  // False when there is no worker to take the job.
  bool post(std::function<void()> job);
  void work();

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace brivane::io
