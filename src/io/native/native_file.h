// The native workbook file (.brivane) and the JSON document file (.json): the workbook JSON document as
// plain UTF-8 text or as one gzip member. Readers tell the two forms apart by the first two bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "io/common/byte_sink.h"
#include "io/common/file_formats.h"
#include "io/native/workbook_json.h"
#include "model/workbook.h"

namespace brivane::io {

// Texts longer than this are compressed when the options leave the choice open.
inline constexpr std::size_t kCompressAboveBytes = 4'194'304;
// The most text a compressed file may inflate to.
inline constexpr std::size_t kMaxInflatedBytes = 1'073'741'824;
// The failure of a compressed file that holds, or says it holds, more text than that.
inline constexpr std::string_view kFileTooLarge = "El archivo es demasiado grande para abrirlo: más de 1 GiB de texto";

// The failure of a save asked to compress a text longer than kMaxInflatedBytes.
inline constexpr std::string_view kTooLargeToCompress =
    "El libro es demasiado grande para guardarlo comprimido: más de 1 GiB de texto";

// Asked, when the writer left kept parts out (DocumentLeftOut), before the file written replaces the
// target: a text refuses the save and is its failure message.
using LossRefusal = std::function<std::optional<std::string>(const std::vector<LeftOut>&)>;

// Stamps the modification time first when asked (and puts it back when the write fails). What the
// writer left out goes to `leftOut` when given and the save succeeds.
core::Result<void> writeNativeWorkbook(model::Workbook& workbook, const std::filesystem::path& path,
                                       const NativeWriteOptions& options, DocumentLeftOut* leftOut = nullptr,
                                       const LossRefusal& refuseLoss = {});

// The document reader's warnings go to `warnings` when given, its records of content left out to
// `leftOut`.
core::Result<model::Workbook> readNativeWorkbook(const std::filesystem::path& path,
                                                 std::vector<std::string>* warnings = nullptr,
                                                 std::vector<LeftOut>* leftOut = nullptr);
core::Result<std::string> readWholeFile(const std::filesystem::path& path);
core::Result<model::Workbook> parseNativeBytes(std::string_view bytes, std::vector<std::string>* warnings = nullptr);

// The bytes to store for the workbook's document text, written to `sink` as they are made: compressed as
// the options say, except that a text longer than `maxCompressedBytes` is never compressed, as the reader
// would refuse to inflate it: it is stored plain when the choice is open (the sink is restarted for it),
// and fails when compression was asked for. What the writer left out goes to `leftOut` when given.
core::Result<void> writeStoredDocument(const model::Workbook& workbook, const NativeWriteOptions& options,
                                       ByteSink& sink, std::size_t maxCompressedBytes = kMaxInflatedBytes,
                                       DocumentLeftOut* leftOut = nullptr);
// The same bytes in memory.
core::Result<std::string> storedDocumentBytes(const model::Workbook& workbook, const NativeWriteOptions& options,
                                              std::size_t maxCompressedBytes = kMaxInflatedBytes);
// The bytes to store: one gzip member (level 6) or a plain copy, as the options decide.
std::string gzipIfRequested(std::string_view text, const NativeWriteOptions& options);
// The text of one gzip member that fills the input exactly, with its CRC-32 and length checked.
core::Result<std::string> gunzipChecked(std::string_view bytes);

// 100-ns ticks since 1970-01-01 UTC as "YYYY-MM-DDTHH:MM:SS+00:00".
std::string utcTimestampText(std::int64_t ticks);

}  // namespace brivane::io
