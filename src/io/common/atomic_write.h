// Putting a file on disk without ever leaving the target half written: the bytes go to a temporary file
// beside the target, which then replaces the target in one move. The bytes may be given whole or be
// written piece by piece as they are made, so a large file never has to be held in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "io/common/byte_sink.h"

namespace brivane::io {

// A file written in pieces to a temporary file beside the target and moved over the target by commit().
// The temporary file has a name no other run picks (the target's name, the process id, random digits
// and ".tmp") and is created exclusively, so two runs saving one target never touch each other's file,
// and nothing else beside the target is ever removed. Until the move the target is untouched; a file
// that is never committed is removed when the object goes, a run ended by SIGINT, SIGTERM or SIGHUP
// mid-save removes it too (see removeTemporaryFilesOnSignals), and a run killed otherwise leaves only
// its own temporary file. Every step returns false on failure and leaves the system's text in reason().
// After a failure the later steps do nothing and fail too.
class ReplacementFile final : public ByteSink {
 public:
  explicit ReplacementFile(std::filesystem::path target);
  ~ReplacementFile() override;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Creates the temporary file; true when it is open. A regular target that nobody may write is
  // read-only on purpose and is refused here (a rename alone would not stop at it).
  // The other steps open the file first when it is not open yet.
  bool open();
  // Appends the bytes (buffered: a failure may show only at a later write or at commit).
  bool write(std::string_view bytes) override;
  bool overwrite(std::uint64_t offset, std::string_view bytes) override;
  // Drops what was written, for content that has to be written again in another form.
  bool restart() override;
  // Writes what is buffered, flushes it to the device, gives the file the target's permission bits
  // (never its setuid, setgid or sticky bit) and moves it over the target (up to 5 attempts, 20 ms apart).
  bool commit();

  const std::filesystem::path& target() const { return target_; }
  // The temporary file while it exists; empty before open() and after commit() or a failure.
  const std::filesystem::path& temporary() const { return temporary_; }
  const std::string& reason() const { return reason_; }
  // Bytes written since the start (or the last restart), buffered ones included.
  std::uint64_t size() const { return size_; }

 private:
  bool fail(std::string reason);
  bool drain();
  void discard();  // closes and removes the temporary file, when this object created one

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int signalSlot_ = -1;  // where the signal handler finds temporary_, or -1
  int fd_ = -1;
  unsigned mode_ = 0666;
  bool keepMode_ = false;
  bool failed_ = false;
  bool committed_ = false;
  std::string buffer_;
  std::uint64_t size_ = 0;
  std::string reason_;
};

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files of the saves under way before they end the
// process as they would have (the default action, raised again). For the program's start; a signal that
// is ignored or already has a handler is left alone.
void removeTemporaryFilesOnSignals();

// Writes the bytes through a ReplacementFile. An existing target keeps its permission bits (less setuid,
// setgid and sticky). On failure the target is as it was, the temporary file is gone, and the message is
// "No se pudo guardar el archivo: <target> (<reason>)".
core::Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The failure message writeFileAtomically gives for a file that could not be saved.
core::Result<void> saveFailure(const ReplacementFile& file);

}  // namespace brivane::io
