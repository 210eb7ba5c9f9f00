// The render command and the print output behind it.
#include "cli/render_command.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include <juce_events/juce_events.h>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/workbook_files.h"
#include "core/json.h"
#include "core/utf.h"
#include "edit/session.h"
#include "io/common/import_helpers.h"
#include "layout/font_cache.h"
#include "layout/page_setup.h"
#include "layout/print_model.h"
#include "model/a1.h"
#include "model/date_serial.h"
#include "model/workbook.h"
#include "render/pdf/pdf_document.h"
#include "render/print/print_reach.h"
#include "render/print/print_renderer.h"
#include "render/screen/png_export.h"

namespace brivane::cli {
namespace {

int renderPdf(edit::Session& session, const std::filesystem::path& path, const std::string& shownPath,
              const ParsedArgs& args) {
  model::Workbook& workbook = session.workbook();
  std::vector<model::Sheet*> sheets;
  if (const auto name = args.value("--sheet")) {
    model::Sheet* sheet = resolveSheet(session, *name);
    if (sheet == nullptr) return 1;
    sheets.push_back(sheet);
  } else {
    for (model::Sheet* sheet : workbook.sheets()) {
      if (sheet->state == model::SheetState::Visible) sheets.push_back(sheet);
    }
  }

  const core::Json options = args.hasFlag("--fit") ? core::Json{{"fitToWidth", true}} : core::Json::object();
  render::PrintRenderOptions renderOptions;
  renderOptions.headings = args.hasFlag("--headers");
  renderOptions.drawings = true;
  renderOptions.conditionalFormats = true;
  // The run's clock ("--now", or "--date" of a new template), as the formulas read it.
  renderOptions.date = core::serialToday(session.engine().clock());

  layout::FontCache fonts = layout::makeFontCache();
  render::PdfDocument document(true);
  const formula::Engine& engine = session.engine();
  long long total = 0;
  std::int64_t cells = 0;
  std::uint64_t chartPixels = 0;
  // An empty sheet adds no page; a document of none but empty sheets is one blank page of the first.
  std::optional<layout::PageExtent> blankPaper;  // millimetres
  for (const model::Sheet* sheet : sheets) {
    // One model at a time: a capped sheet holds up to 2.56 million printed cells.
    const layout::PrintModel model = layout::buildPrintModel(
        *sheet, &engine, options, render::printSpillReach(*sheet, fonts, &engine),
        render::printMergedInk(*sheet, fonts, &engine));
    for (const std::string& warning : model.warnings) printWarning(warning);
    if (model.pageCount == 0) {
      if (!blankPaper) blankPaper = layout::PageExtent{model.paperWidthMm, model.paperHeightMm};
      continue;
    }
    total += model.pageCount;
    if (total > kMaxPdfPages) {
      printError("El PDF tendría " + std::to_string(total) +
                 " páginas; el máximo es 100.000. Reduzca el área de impresión o la escala.");
      return 1;
    }
    // Rows and columns of a pixel or less make pages of millions of cells, each drawn on its own where
    // grid lines or fills print.
    cells += model.printedCells;
    if (cells > layout::kMaxPrintedCells) {
      printError("Con la hoja «" + sheet->name + "» las páginas del PDF tendrían " + std::to_string(cells) +
                 " celdas; el máximo es " + io::formatGroupedInteger(layout::kMaxPrintedCells) +
                 ". Reduzca el área de impresión o aumente el alto de las filas y el ancho de las columnas.");
      return 1;
    }
    render::PrintRenderer renderer(fonts, model, *sheet, &workbook, &engine, renderOptions);
    // Charts are rasterised; the budget stops a workbook of many or huge charts before the work.
    const std::uint64_t sheetPixels = renderer.chartRasterPixels();
    chartPixels = sheetPixels > UINT64_MAX - chartPixels ? UINT64_MAX : chartPixels + sheetPixels;
    if (chartPixels > kMaxChartRasterPixels) {
      printError("Los gráficos del PDF tendrían " + std::to_string(chartPixels) +
                 " píxeles; el máximo es 200.000.000. Reduzca el número o el tamaño de los gráficos.");
      return 1;
    }
    renderer.renderPdf(document);
    for (const std::string& warning : renderer.warnings) printWarning(warning);
  }
  if (total == 0) {
    const layout::PageExtent paper = blankPaper ? *blankPaper : layout::paperSizeMm(layout::PageSetup{});
    // In single precision, as a renderer sizes its pages.
    document.addPage(static_cast<float>(paper.width * render::kPixelsPerMm),
                     static_cast<float>(paper.height * render::kPixelsPerMm));
    total = 1;
  }

  // Without any installed font the text still takes its place in the file (blank glyphs that readers
  // can extract), but nothing of it shows on paper.
  if (layout::installedFontFamilies().empty() && !document.resources().fonts.empty()) {
    printWarning("No hay ninguna fuente instalada para dibujar el texto.");
  }

  render::PdfMetadata metadata;
  metadata.title = workbook.name;
  metadata.author = "Brivane";
  metadata.language = "es-ES";
  const auto saved = document.save(path, metadata);
  if (!saved.ok()) {
    printError(saved.message());
    return 1;
  }
  writeText(stdout, shownPath + ": " + std::to_string(total) + " page" + (total == 1 ? "" : "s") + "\n");
  return 0;
}

// The whole text must read as a number above 0; the export limits it to its own range.
std::optional<double> parseScale(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !(value > 0)) return std::nullopt;
  return value;
}

int renderPng(edit::Session& session, const std::string& shownPath, const ParsedArgs& args) {
  std::string sheetId;
  if (const auto name = args.value("--sheet")) {
    const model::Sheet* sheet = resolveSheet(session, *name);
    if (sheet == nullptr) return 1;
    sheetId = sheet->id;
  }
  render::PngExportOptions options;
  options.headings = args.hasFlag("--headers");
  if (const auto text = args.value("--range")) {
    const auto range = core::parseRange(*text);
    if (!range.ok()) return usageError("invalid --range '" + *text + "'");
    options.range = range.value();
  }
  if (const auto text = args.value("--scale")) {
    const auto scale = parseScale(*text);
    if (!scale) return usageError("invalid --scale '" + *text + "'");
    options.scale = *scale;
  }
  const auto exported = render::exportPng(session, sheetId, shownPath, options);
  if (!exported.ok()) {
    printError(exported.message());
    return 1;
  }
  const render::PngExportInfo& info = exported.value();
  writeText(stdout, shownPath + ": " + render::imageRangeText(info.range) + ", " + std::to_string(info.width) + "x" +
                        std::to_string(info.height) + " px\n");
  return 0;
}

}  // namespace

bool isRenderTarget(std::string_view path) {
  const std::string extension = lowerExtension(std::filesystem::path(path));
  return extension == ".pdf" || extension == ".png";
}

model::Sheet* resolveSheet(edit::Session& session, const std::string& name) {
  model::Sheet* sheet = session.workbook().findSheetByName(core::repairUtf8(name));
  if (sheet == nullptr) printError("no sheet called '" + name + "'");
  return sheet;
}

int renderToFile(edit::Session& session, std::string_view path, const ParsedArgs& args) {
  const juce::ScopedJuceInitialiser_GUI juceSupport;
  const std::filesystem::path target(path);
  const std::string extension = lowerExtension(target);
  if (extension == ".pdf") return renderPdf(session, target, std::string(path), args);
  if (extension == ".png") return renderPng(session, std::string(path), args);
  printError("render writes .pdf or .png, not '" + extension + "'");
  return 1;
}

int runRender(std::span<const std::string> args) {
  const ParsedArgs parsed = parseArgs(args, {"--fit", "--headers"}, {"--sheet", "--range", "--scale", "--now"});
  if (!parsed.error.empty()) return usageError(parsed.error);
  if (parsed.positionals.size() != 2) return usageError("usage: brivane-cli render <file> <out.pdf|out.png>");
  const std::string& input = parsed.positionals[0];
  const std::string& output = parsed.positionals[1];
  if (!isRenderTarget(output)) return usageError("render writes .pdf or .png");

  auto opened = openForCommand(input, parsed);
  if (const int* exitCode = std::get_if<int>(&opened)) return *exitCode;
  return renderToFile(*std::get<OpenedFile>(opened).session, output, parsed);
}

}  // namespace brivane::cli
