#include "io/common/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "io/common/file_formats.h"

namespace brivane::io {
namespace {

constexpr std::size_t kPieceBytes = 1'048'576;
constexpr int kMoveAttempts = 5;
constexpr auto kMoveWait = std::chrono::milliseconds(20);

core::Result<void> saveFailure(const std::filesystem::path& target, const std::string& reason) {
  std::string message = "No se pudo guardar el archivo: " + pathText(target);
  if (!reason.empty()) message += " (" + reason + ")";
  return core::Result<void>::failure(std::move(message));
}

std::string systemText(int code) { return std::system_category().message(code); }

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

core::Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";

  std::error_code ec;
  if (std::filesystem::symlink_status(temporary, ec).type() != std::filesystem::file_type::not_found && !ec) {
    std::filesystem::remove(temporary, ec);
    if (ec) return saveFailure(path, pathText(temporary));
  }

  // The target's permission bits carry over to the file that replaces it. A target that nobody may
  // write is read-only on purpose: it is not replaced (a rename alone would not stop at it).
  mode_t mode = 0666;
  bool keepMode = false;
  struct stat targetStatus {};
  if (::stat(path.c_str(), &targetStatus) == 0 && S_ISREG(targetStatus.st_mode)) {
    if ((targetStatus.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return saveFailure(path, systemText(EACCES));
    mode = targetStatus.st_mode & 07777;
    keepMode = true;
  }

  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return saveFailure(path, systemText(errno));

  std::string reason = writeAll(fd, bytes);
  if (reason.empty() && keepMode && ::fchmod(fd, mode) != 0) reason = systemText(errno);
  if (reason.empty() && ::fsync(fd) != 0) reason = systemText(errno);
  if (::close(fd) != 0 && reason.empty()) reason = systemText(errno);
  if (!reason.empty()) {
    std::filesystem::remove(temporary, ec);
    return saveFailure(path, reason);
  }

  int lastError = 0;
  for (int attempt = 0; attempt < kMoveAttempts; ++attempt) {
    if (::rename(temporary.c_str(), path.c_str()) == 0) return core::Result<void>::success();
    lastError = errno;
    std::this_thread::sleep_for(kMoveWait);
  }
  std::filesystem::remove(temporary, ec);
  return saveFailure(path, systemText(lastError));
}

}  // namespace brivane::io
