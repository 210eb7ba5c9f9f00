// The worksheet's settings kept as the file held them (kept_sheet_settings.h): its setting elements, the
// extension entries kept as settings, what the model read from them, and the printer settings parts
// they name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/xlsx/read/styles.h"
#include "io/xml/node.h"
#include "model/sheet.h"

namespace brivane::io {

// Once the worksheet's settings were read into the sheet: the kept elements among the root's children,
// the extension entries (children of `extensions`), and the model's values they gave. The elements'
// names are to be resolved in the namespaces declared where they stood (the root's, extLst's, alternate
// content's, their own). A sheet without any such element gets no member.
void keepSheetSettings(const XmlNode& root, const XmlNode& extensions, const XlsxStyleSheet& styles,
                       model::Sheet& sheet);

// The sheet was the file's active tab: its kept settings (when it has some) say so.
void keepReadAsActiveTab(model::Sheet& sheet);

// The printer settings parts the kept elements name by relationship id, kept without being read:
// `sizeOf` gives the size a part inflates to for an id whose relationship is of that type, else none
// (the reference is then not written back: it names nothing); `keep` keeps the part of an id within
// the size limit and gives the name it is kept under, or none when it cannot be kept (so again not
// written back). Returns the ids whose parts are too large to keep.
std::vector<std::string> keepPrinterSettings(
    model::Sheet& sheet, const std::function<std::optional<std::uint64_t>(std::string_view id)>& sizeOf,
    const std::function<std::optional<std::string>(std::string_view id)>& keep);

// The largest printer settings part kept (a printer driver's settings take a few kilobytes).
inline constexpr std::size_t kMaxPrinterSettingsBytes = 1u << 20;

}  // namespace brivane::io
