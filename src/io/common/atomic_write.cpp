#include "io/common/atomic_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "io/common/file_formats.h"

namespace brivane::io {
namespace {

constexpr std::size_t kPieceBytes = 1'048'576;
constexpr std::size_t kBufferBytes = 65'536;
constexpr int kMoveAttempts = 5;
constexpr auto kMoveWait = std::chrono::milliseconds(20);
// A name already taken is tried again with other random digits; ten collisions mean something else is
// wrong (a directory full of our names), and that is reported.
constexpr int kNameAttempts = 10;
constexpr std::size_t kMaxNameBytes = 255;

// The temporary files of the saves under way, for the handler of a terminating signal: each path in a
// buffer set aside when the program starts, since the handler may only read memory and unlink.
constexpr std::size_t kSignalSlots = 32;
constexpr std::size_t kSlotPathBytes = 4096;  // PATH_MAX: a longer path cannot be opened
enum SlotState : int { kSlotFree = 0, kSlotFilling = 1, kSlotHeld = 2 };
struct TemporarySlot {
  std::atomic<int> state{kSlotFree};
  std::array<char, kSlotPathBytes> path{};
};
std::array<TemporarySlot, kSignalSlots> temporarySlots;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");

constexpr std::array<int, 3> kCleanedSignals{SIGINT, SIGTERM, SIGHUP};

// A slot holding the path, or -1 when every slot is taken or the path is too long (the file is then not
// removed on a signal, as before).
int holdForSignals(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.size() >= kSlotPathBytes) return -1;
  for (std::size_t i = 0; i < temporarySlots.size(); ++i) {
    TemporarySlot& slot = temporarySlots[i];
    int expected = kSlotFree;
    if (!slot.state.compare_exchange_strong(expected, kSlotFilling)) continue;
    std::memcpy(slot.path.data(), text.c_str(), text.size() + 1);
    slot.state.store(kSlotHeld, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void releaseForSignals(int slot) {
  if (slot >= 0) temporarySlots[static_cast<std::size_t>(slot)].state.store(kSlotFree, std::memory_order_release);
}

// Removes the temporary files, then ends the process by the same signal with its default action, so
// that the parent sees what killed it. The signal is blocked while this runs: raised here, it arrives
// once the handler returns.
extern "C" void removeTemporariesAndEnd(int signal) {
  const int savedErrno = errno;
  for (TemporarySlot& slot : temporarySlots) {
    if (slot.state.load(std::memory_order_acquire) == kSlotHeld) ::unlink(slot.path.data());
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

// The terminating signals held off while a temporary file is created and recorded, so that none comes
// between the two; restored when this goes.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kCleanedSignals) sigaddset(&held, signal);
    active_ = ::pthread_sigmask(SIG_BLOCK, &held, &previous_) == 0;
  }
  ~SignalsHeld() {
    if (active_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
  bool active_ = false;
};

std::string systemText(int code) { return std::system_category().message(code); }

// A name beside the target that no other run picks: the target's name, this process's id and random
// digits, ".tmp" at the end ("libro.xlsx.4182-9f03c2a1.tmp"). A long target name is shortened so the
// temporary name stays within what a directory entry holds.
std::filesystem::path temporaryName(const std::filesystem::path& target) {
  thread_local std::mt19937_64 random{
      std::random_device{}() ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%ld-%08llx.tmp", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(random() & 0xFFFF'FFFFu));
  std::string name = target.filename().string();
  const std::size_t room = kMaxNameBytes - std::char_traits<char>::length(suffix);
  if (name.size() > room) name.resize(room);
  return target.parent_path() / (name + suffix);
}

// Writes everything, continuing after partial writes and interruptions; the error text on failure.
std::string writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t piece = std::min(kPieceBytes, bytes.size() - done);
    const ssize_t written = ::write(fd, bytes.data() + done, piece);
    if (written < 0) {
      if (errno == EINTR) continue;
      return systemText(errno);
    }
    if (written == 0) return "error de escritura";
    done += static_cast<std::size_t>(written);
  }
  return {};
}

}  // namespace

ReplacementFile::ReplacementFile(std::filesystem::path target) : target_(std::move(target)) {}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) discard();
}

void ReplacementFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (temporary_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(temporary_, ec);
  releaseForSignals(signalSlot_);
  signalSlot_ = -1;
  temporary_.clear();
}

bool ReplacementFile::fail(std::string reason) {
  const bool created = fd_ >= 0;
  failed_ = true;
  reason_ = std::move(reason);
  if (created) discard();
  return false;
}

bool ReplacementFile::open() {
  if (failed_ || fd_ >= 0 || committed_) return fd_ >= 0;

  // The target's permission bits carry over to the file that replaces it, but never setuid, setgid or
  // sticky: the new file belongs to whoever saves, and a set-id bit would hand that user's rights on.
  struct stat targetStatus {};
  if (::stat(target_.c_str(), &targetStatus) == 0 && S_ISREG(targetStatus.st_mode)) {
    if ((targetStatus.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return fail(systemText(EACCES));
    mode_ = targetStatus.st_mode & 0777;
    keepMode_ = true;
  }

  // Created exclusively under a name of its own: whatever already lies beside the target, a user's file
  // or another run's temporary file, is never opened, truncated or removed.
  int error = EEXIST;
  const SignalsHeld held;
  for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
    std::filesystem::path candidate = temporaryName(target_);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode_));
    if (fd >= 0) {
      fd_ = fd;
      signalSlot_ = holdForSignals(candidate);
      temporary_ = std::move(candidate);
      buffer_.reserve(kBufferBytes);
      return true;
    }
    error = errno;
  }
  return fail(systemText(error));
}

bool ReplacementFile::drain() {
  if (buffer_.empty()) return true;
  std::string reason = writeAll(fd_, buffer_);
  buffer_.clear();
  return reason.empty() || fail(std::move(reason));
}

bool ReplacementFile::write(std::string_view bytes) {
  if (!open()) return false;
  size_ += bytes.size();
  if (buffer_.size() + bytes.size() <= kBufferBytes) {
    buffer_.append(bytes);
    return true;
  }
  if (!drain()) return false;
  if (bytes.size() < kBufferBytes) {
    buffer_.append(bytes);
    return true;
  }
  std::string reason = writeAll(fd_, bytes);
  return reason.empty() || fail(std::move(reason));
}

bool ReplacementFile::overwrite(std::uint64_t offset, std::string_view bytes) {
  if (!open()) return false;
  if (offset > size_ || bytes.size() > size_ - offset) return fail("overwrite beyond the end");
  // What is still buffered is patched there; what has reached the file is written at its place.
  const std::uint64_t onDisk = size_ - buffer_.size();
  while (!bytes.empty() && offset < onDisk) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), onDisk - offset));
    const ssize_t written = ::pwrite(fd_, bytes.data(), count, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(systemText(errno));
    }
    if (written == 0) return fail("error de escritura");  // no progress: trying again would never end
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(offset - onDisk));
  return true;
}

bool ReplacementFile::restart() {
  if (!open()) return false;
  buffer_.clear();
  size_ = 0;
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return fail(systemText(errno));
  return true;
}

bool ReplacementFile::commit() {
  if (!open()) return false;
  if (!drain()) return false;
  if (keepMode_ && ::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) return fail(systemText(errno));
  if (::fsync(fd_) != 0) return fail(systemText(errno));
  const int closed = ::close(fd_);
  const int closeError = errno;
  fd_ = -1;
  if (closed != 0) {
    fail(systemText(closeError));
    discard();
    return false;
  }

  int lastError = 0;
  for (int attempt = 0; attempt < kMoveAttempts; ++attempt) {
    if (::rename(temporary_.c_str(), target_.c_str()) == 0) {
      committed_ = true;
      releaseForSignals(signalSlot_);
      signalSlot_ = -1;
      temporary_.clear();
      return true;
    }
    lastError = errno;
    std::this_thread::sleep_for(kMoveWait);
  }
  fail(systemText(lastError));
  discard();
  return false;
}

void removeTemporaryFilesOnSignals() {
  for (const int signal : kCleanedSignals) {
    struct sigaction current {};
    // A signal ignored (as nohup leaves SIGHUP) or handled by someone else is left as it is.
    if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int other : kCleanedSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(signal, &action, nullptr);
  }
}

core::Result<void> saveFailure(const ReplacementFile& file) {
  std::string message = "No se pudo guardar el archivo: " + pathText(file.target());
  if (!file.reason().empty()) message += " (" + file.reason() + ")";
  return core::Result<void>::failure(std::move(message));
}

core::Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  ReplacementFile file(path);
  if (file.open() && file.write(bytes) && file.commit()) return core::Result<void>::success();
  return saveFailure(file);
}

}  // namespace brivane::io
