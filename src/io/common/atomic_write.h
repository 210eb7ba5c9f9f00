// Putting a finished file on disk without ever leaving the target half written: the bytes go to a
// temporary file beside the target, which then replaces the target in one move.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace brivane::io {

// Writes the bytes to the target path with ".tmp" appended, flushes them to the device and moves that
// file over the target (up to 5 attempts, 20 ms apart). An existing target keeps its permission bits.
// On failure the target is as it was, the temporary file is gone, and the message is
// "No se pudo guardar el archivo: <target> (<reason>)".
core::Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace brivane::io
