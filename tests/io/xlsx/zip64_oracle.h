// Archives with ZIP64 records as Python's zipfile writes them: the entries of a zip rewritten by a
// streaming writer (no seeking back: data descriptors) with ZIP64 fields forced, and the limits past
// which zipfile adds the ZIP64 end record and the ZIP64 extra field of each directory header lowered to
// zero, so that a small archive carries every ZIP64 record a huge one would.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "io/file_fixture.h"

namespace brivane::io::fixture {

inline bool havePython3() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// The rewritten archive, after zipfile has read it back and checked every entry; no value when python3
// is missing or failed.
inline std::optional<std::string> rewrittenAsZip64(const std::string& archive) {
  if (!havePython3()) return std::nullopt;
  TempDir dir;
  writeBytes(dir / "in.zip", archive);
  const std::string script =
      "import sys, zipfile\n"
      "zipfile.ZIP64_LIMIT = 0\n"
      "zipfile.ZIP_FILECOUNT_LIMIT = 0\n"
      "class Stream:\n"  // write-only: zipfile cannot seek back and writes data descriptors
      "    def __init__(self, f): self.f = f\n"
      "    def write(self, b): return self.f.write(b)\n"
      "    def flush(self): self.f.flush()\n"
      "source = zipfile.ZipFile(sys.argv[1])\n"
      "with open(sys.argv[2], 'wb') as f:\n"
      "    with zipfile.ZipFile(Stream(f), 'w') as out:\n"
      "        for info in source.infolist():\n"
      "            entry = zipfile.ZipInfo(info.filename, info.date_time)\n"
      "            entry.compress_type = info.compress_type\n"
      "            with out.open(entry, 'w', force_zip64=True) as stream:\n"
      "                stream.write(source.read(info))\n"
      "raw = open(sys.argv[2], 'rb').read()\n"
      "assert b'PK\\x06\\x06' in raw and b'PK\\x06\\x07' in raw and b'PK\\x07\\x08' in raw\n"
      "check = zipfile.ZipFile(sys.argv[2])\n"
      "assert check.testzip() is None\n"
      "assert [i.filename for i in check.infolist()] == [i.filename for i in source.infolist()]\n";
  writeBytes(dir / "zip64.py", script);
  const std::string command = "python3 '" + (dir / "zip64.py").string() + "' '" + (dir / "in.zip").string() + "' '" +
                              (dir / "out.zip").string() + "' > '" + (dir / "log.txt").string() + "' 2>&1";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "python3 zipfile: " << readBytes(dir / "log.txt");
    return std::nullopt;
  }
  return readBytes(dir / "out.zip");
}

}  // namespace brivane::io::fixture
