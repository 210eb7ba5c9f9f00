// One look for every output: a table of styles (flags given in every form, every border style, colours in
// each accepted form) and of shown values (booleans, an error, a number format, a General number shown
// shorter, a number too wide) goes
// through `render` to PNG, `render` to PDF and `convert` to XLSX, and the three outputs must give the same
// verdict for every case, the one the rules give. Outside readers read the outputs: the zlib-only PNG
// reader, qpdf with the PDF checker and pdftotext, and openpyxl.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "render/png_oracle.h"

namespace brivane::cli::testing {
namespace {

using core::Json;

constexpr int kRowHeight = 40;  // pixels of every row: room to tell the vertical alignments apart
constexpr int kCellWidth = 64;  // pixels of a default column

enum class Aspect { Bold, Border, FontColour, Fill, Vertical, Shown };

struct Case {
  Aspect aspect;
  std::string cell;      // the cell's members but its style
  std::string style;     // the style object; empty for the default style
  std::string expected;  // the verdict every output must give
  std::string xlsx = {};  // for shown values: what the XLSX holds instead of a text
};

const std::string kText = R"("t":"s","v":"Abc")";
const std::string kEmpty = R"("t":"s","v":"")";

std::string bold(const std::string& value) { return R"({"font":{"bold":)" + value + "}}"; }
std::string bottom(const std::string& style) { return R"({"border":{"bottom":{"style":)" + style + "}}}"; }
std::string fontColour(const std::string& colour) { return R"({"font":{"color":")" + colour + "\"}}"; }
std::string fill(const std::string& colour) { return R"({"fill":{"type":"solid","color":")" + colour + "\"}}"; }

// Widths in pixels and dash patterns in units of the width, by the border table; "double" for two lines.
const std::map<std::string, std::string> kBorderTable = {
    {"hair", "1:solid"},          {"thin", "1:solid"},          {"medium", "2:solid"},
    {"thick", "3:solid"},         {"double", "double"},         {"dashed", "1:3,2"},
    {"dotted", "1:1,1"},          {"mediumDashed", "2:3,2"},    {"dashDot", "1:3,1,1,1"},
    {"mediumDashDot", "2:3,1,1,1"}, {"dashDotDot", "1:3,1,1,1,1,1"}, {"mediumDashDotDot", "2:3,1,1,1,1,1"},
    {"slantDashDot", "2:3,1,1,1"},
};

std::vector<Case> cases() {
  std::vector<Case> list;
  // Flags follow one truth: a text other than "" and "0" is set, as are true and numbers but 0.
  for (const auto& [value, verdict] : std::vector<std::pair<std::string, std::string>>{
           {"true", "bold"}, {"1", "bold"}, {"\"true\"", "bold"}, {"\"false\"", "bold"},
           {"\"0\"", "regular"}, {"0", "regular"}, {"null", "regular"}, {"false", "regular"}}) {
    list.push_back({Aspect::Bold, kText, bold(value), verdict});
  }
  for (const auto& [name, verdict] : kBorderTable) {
    list.push_back({Aspect::Border, kEmpty, bottom('"' + name + '"'), verdict});
  }
  list.push_back({Aspect::Border, kEmpty, bottom("\"wavy\""), "1:solid"});  // an unknown name is thin
  list.push_back({Aspect::Border, kEmpty, bottom("true"), "1:solid"});
  list.push_back({Aspect::Border, kEmpty, bottom("\"none\""), "none"});
  list.push_back({Aspect::Border, kEmpty, bottom("\"0\""), "none"});
  for (const std::string colour : {"#F00", "#ff0000", "FF0000", "#80FF0000", " #FF0000 "}) {
    list.push_back({Aspect::FontColour, kText, fontColour(colour), "red"});
    list.push_back({Aspect::Fill, kEmpty, fill(colour), "red"});
  }
  list.push_back({Aspect::FontColour, kText, fontColour("rojo"), "default"});
  // The model's "middle" and the file's "center" are one alignment; the file is written "center".
  for (const auto& [value, verdict] : std::vector<std::pair<std::string, std::string>>{{"\"middle\"", "middle"},
                                                                                       {"\"center\"", "middle"},
                                                                                       {"\"top\"", "top"},
                                                                                       {"\"arriba\"", "bottom"},
                                                                                       {"null", "bottom"}}) {
    list.push_back({Aspect::Vertical, kText, R"({"align":{"v":)" + value + "}}", verdict});
  }
  list.push_back({Aspect::Fill, kEmpty, fill("rojo"), "none"});
  list.push_back({Aspect::Shown, R"("t":"b","v":true)", "", "VERDADERO", "bool:True"});
  list.push_back({Aspect::Shown, R"("t":"b","v":false)", "", "FALSO", "bool:False"});
  list.push_back({Aspect::Shown, R"("t":"e","v":"#N/A")", "", "#N/A", "error:#N/A"});
  list.push_back({Aspect::Shown, R"("t":"n","v":0.125)", R"({"numFmt":"0,00%"})", "12,50%", "format:0.00%"});
  // General shows as many digits as fit; a fixed format "#" signs.
  list.push_back({Aspect::Shown, R"("t":"n","v":1234567890123)", "", "1,23E+12", "format:General"});
  list.push_back({Aspect::Shown, R"("t":"n","v":1234567890123)", R"({"numFmt":"0"})", "hashes", "format:0"});
  return list;
}

// Reference rows the PNG's cells are compared with: the same text in the same place.
struct Reference {
  std::string cell;
  std::string style;
  std::string verdict;
};

std::vector<Reference> references() {
  std::vector<Reference> list = {
      {kText, "", "regular"},
      {kText, bold("true"), "bold"},
      {kText, R"({"align":{"v":"top"}})", "top"},
      {kText, R"({"align":{"v":"center"}})", "middle"},
      {R"("t":"s","v":"VERDADERO")", R"({"align":{"h":"center"}})", "VERDADERO"},
      {R"("t":"s","v":"FALSO")", R"({"align":{"h":"center"}})", "FALSO"},
      {R"("t":"s","v":"#N/A")", R"({"align":{"h":"center"}})", "#N/A"},
      {R"("t":"s","v":"12,50%")", R"({"align":{"h":"right"}})", "12,50%"},
      {R"("t":"s","v":"1,23E+12")", R"({"align":{"h":"right"}})", "1,23E+12"},
  };
  for (std::size_t n = 3; n <= 10; ++n) {
    const std::string signs(n, '#');
    list.push_back({R"("t":"s","v":")" + signs + "\"", R"({"align":{"h":"right"}})", signs});
  }
  return list;
}

// All hash signs, whatever their number, are one verdict.
std::string normalised(const std::string& text) {
  return !text.empty() && text.find_first_not_of('#') == std::string::npos ? "hashes" : text;
}

// "1:3,2": the width and one cycle of a dashed line's runs (drawn, skipped, ...) in units of the width,
// turned to its greatest rotation that starts with a drawn run, so that any phase gives the same text;
// "solid" without gaps.
std::string dashVerdict(int width, std::vector<int> runs) {
  if (runs.empty()) return std::to_string(width) + ":solid";
  std::vector<int> best = runs;
  for (std::size_t i = 2; i < runs.size(); i += 2) {
    std::vector<int> turned = runs;
    std::rotate(turned.begin(), turned.begin() + static_cast<long>(i), turned.end());
    best = std::max(best, turned);
  }
  runs = best;
  std::string out = std::to_string(width) + ":";
  for (std::size_t i = 0; i < runs.size(); ++i) out += (i ? "," : "") + std::to_string(runs[i] / width);
  return out;
}

// The shortest cycle of a run list that repeats through all of it.
std::vector<int> period(const std::vector<int>& runs) {
  for (std::size_t p = 2; p <= runs.size(); p += 2) {
    bool repeats = true;
    for (std::size_t i = p; i < runs.size() && repeats; ++i) repeats = runs[i] == runs[i - p];
    if (repeats) return {runs.begin(), runs.begin() + static_cast<long>(p)};
  }
  return runs;
}

class LookAgreement : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string cells;
    std::string styles = "{}";
    const auto add = [&](const std::string& cell, const std::string& style) {
      int index = 0;
      if (!style.empty()) {
        styles += "," + style;
        index = ++styleCount;
      }
      ++rows;
      cells += (cells.empty() ? "" : ",") + std::string("\"A") + std::to_string(rows) + "\":{" + cell + ",\"s\":" +
               std::to_string(index) + "}";
    };
    for (const Reference& r : references()) add(r.cell, r.style);
    firstCase = rows + 1;
    for (const Case& c : all) add(c.cell, c.style);
    std::string heights;
    for (int row = 1; row <= rows; ++row) {
      heights += (row > 1 ? ",\"" : "\"") + std::to_string(row) + "\":" + std::to_string(kRowHeight);
    }
    // At 30 % every row prints on one page.
    writeBytes(dir / "t.json", R"({"version":1,"name":"Libro","sheets":[{"id":"s1","name":"Hoja1","gridlines":false,)"
                                   R"("pageSetup":{"scale":30},"rowHeights":{)" + heights + R"(},"cells":{)" + cells +
                                   R"(},"styles":[)" + styles + "]}]}");
  }

  int rowOf(const Case& c) const { return firstCase + static_cast<int>(&c - all.data()); }

  const std::vector<Case> all = cases();
  TempDir dir;
  int rows = 0;
  int styleCount = 0;
  int firstCase = 0;
};

// The PNG's pixels, row by row as "rrggbb" texts.
class PngPixels {
 public:
  explicit PngPixels(const std::filesystem::path& file, int height) {
    std::vector<std::string> questions;
    for (int y = 0; y < height; ++y) questions.push_back("row:" + std::to_string(y));
    const Json report = render::testing::checkPng(file, questions);
    for (int y = 0; y < height; ++y) {
      std::vector<std::string> line;
      for (const Json& p : report["row:" + std::to_string(y)].elements()) line.push_back(p.stringValue());
      pixels_.push_back(std::move(line));
    }
  }
  const std::string& at(int x, int y) const {
    return pixels_.at(static_cast<std::size_t>(y)).at(static_cast<std::size_t>(x));
  }
  // Every channel below 0x80.
  bool dark(int x, int y) const {
    if (y < 0 || y >= static_cast<int>(pixels_.size())) return false;
    const std::string& p = at(x, y);
    for (std::size_t i = 0; i < 6; i += 2) {
      if (std::stoi(p.substr(i, 2), nullptr, 16) >= 0x80) return false;
    }
    return true;
  }
  std::string block(int row) const {
    std::string out;
    for (int y = (row - 1) * kRowHeight; y < row * kRowHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) out += at(x, y);
    }
    return out;
  }
  bool has(int row, const std::string& colour) const {
    for (int y = (row - 1) * kRowHeight; y < row * kRowHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        if (at(x, y) == colour) return true;
      }
    }
    return false;
  }

  // The bottom border of a row: its thickness at its darkest column, two lines or one, and its dashes.
  std::string border(int row) const {
    const int edge = row * kRowHeight;
    int width = 0;
    bool twoLines = false;
    int centre = edge;
    for (int x = 0; x < kCellWidth; ++x) {
      std::string column;
      for (int y = edge - 4; y < edge + 4; ++y) column += dark(x, y) ? '#' : '.';
      const int count = static_cast<int>(std::count(column.begin(), column.end(), '#'));
      if (count > width) {
        width = count;
        centre = edge - 4 + static_cast<int>(column.find('#'));
      }
      twoLines = twoLines || column.find("#.#") != std::string::npos;
    }
    if (width == 0) return "none";
    if (twoLines) return "double";
    std::vector<int> runs;
    bool on = dark(0, centre);
    int length = 0;
    for (int x = 0; x < kCellWidth; ++x) {
      if (dark(x, centre) == on) {
        ++length;
      } else {
        runs.push_back(length);
        on = !on;
        length = 1;
      }
    }
    // The first and last runs may be cut by the cell's edges; the first kept one is drawn.
    if (runs.size() < 3) return dashVerdict(width, {});
    std::vector<int> interior(runs.begin() + 1, runs.end());
    if (dark(0, centre)) interior.erase(interior.begin());
    return dashVerdict(width, period(interior));
  }

 private:
  std::vector<std::vector<std::string>> pixels_;
};

// What the first PDF page's content says of each row: the font and colour of its text, the bottom lines
// drawn in it and the colour of its fill. Model pixels: rows are 20 high from the printed area's top.
struct PdfRows {
  struct Line {
    double width;
    std::vector<double> dashes;
  };
  std::map<int, std::string> font;
  std::map<int, std::string> textColour;
  std::map<int, double> baseline;  // within the row
  std::map<int, std::vector<Line>> lines;
  std::map<int, std::string> fillColour;

  explicit PdfRows(const std::string& content) {
    const auto rowAt = [](const std::string& y) { return static_cast<int>(std::floor(std::stod(y) / kRowHeight)) + 1; };
    // Text state through each text object: the colour, the font, and the line set by Tm and moved by Td
    // (the text matrix flips y); every shown string takes the state it is shown in.
    {
      std::istringstream in(content);
      std::string colour, face;
      double y = 0;
      const auto ends = [](const std::string& l, const std::string& op) {
        return l.size() > op.size() && l.compare(l.size() - op.size(), op.size(), op) == 0;
      };
      for (std::string l; std::getline(in, l);) {
        std::istringstream words(l);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (ends(l, " TJ")) {
          const int row = static_cast<int>(std::floor(y / kRowHeight)) + 1;
          font.emplace(row, face);
          textColour.emplace(row, colour);
          baseline.emplace(row, y - (row - 1) * kRowHeight);
        } else if (ends(l, " rg") && w.size() == 4) {
          colour = w[0] + " " + w[1] + " " + w[2];
        } else if (ends(l, " Tm") && w.size() == 7) {
          y = std::stod(w[5]);
        } else if (ends(l, " Td") && w.size() == 3) {
          y -= std::stod(w[1]);
        } else if (ends(l, " Tf") && w.size() == 3 && w[0].starts_with("/")) {
          face = w[0].substr(1);
        }
      }
    }
    const std::regex line(R"(q\n([0-9.]+) w 0 J 0 j\n(?:\[([0-9. ]+)\] 0 d\n)?[0-9. ]+ RG\n)"
                          R"((-?[0-9.]+) (-?[0-9.]+) m\n(-?[0-9.]+) (-?[0-9.]+) l\n)");
    for (auto it = std::sregex_iterator(content.begin(), content.end(), line); it != std::sregex_iterator(); ++it) {
      if ((*it)[4] != (*it)[6]) continue;  // horizontal lines only
      Line drawn{std::stod((*it)[1]), {}};
      std::istringstream dashes((*it)[2]);
      for (double d = 0; dashes >> d;) drawn.dashes.push_back(d);
      lines[rowAt((*it)[4])].push_back(drawn);
    }
    const std::regex filled(R"(\n([0-9. ]+) rg\n0 (-?[0-9.]+) )" + std::to_string(kCellWidth) + " " +
                            std::to_string(kRowHeight) + R"( re f\n)");
    for (auto it = std::sregex_iterator(content.begin(), content.end(), filled); it != std::sregex_iterator(); ++it) {
      fillColour.emplace(rowAt((*it)[2]) , (*it)[1]);
    }
  }

  std::string border(int row) const {
    const auto found = lines.find(row);
    if (found == lines.end()) return "none";
    const std::vector<Line>& drawn = found->second;
    if (drawn.size() == 2 && drawn[0].width == 1 && drawn[1].width == 1 && drawn[0].dashes.empty()) return "double";
    std::vector<int> runs;
    for (const double d : drawn[0].dashes) runs.push_back(static_cast<int>(std::lround(d)));
    return dashVerdict(static_cast<int>(std::lround(drawn[0].width)), runs);
  }
};

// The text pdftotext finds on each row of the first page.
std::map<int, std::string> pdfTexts(const std::filesystem::path& file) {
  const render::testing::CommandOutput out =
      render::testing::runCommand("pdftotext -bbox -f 1 -l 1 " + render::testing::quoted(file) + " -");
  EXPECT_EQ(out.code, 0) << out.text;
  std::map<int, std::string> texts;
  const std::regex word(
      R"raw(<word xMin="[0-9.]+" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)raw");
  // Points to page pixels, less the normal top margin of 1.91 cm (72.189 pixels), at the sheet's scale of 30 %.
  for (auto it = std::sregex_iterator(out.text.begin(), out.text.end(), word); it != std::sregex_iterator(); ++it) {
    const double middle = ((std::stod((*it)[1]) + std::stod((*it)[2])) / 2 / 0.75 - 72.189) / 0.3;
    texts[static_cast<int>(std::floor(middle / kRowHeight)) + 1] += (*it)[3];
  }
  return texts;
}

// openpyxl's reading of column A of the first sheet, by row.
Json xlsxCells(const std::filesystem::path& file) {
  const std::string script = R"py(
import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = {}
for row in range(1, sheet.max_row + 1):
    cell = sheet.cell(row=row, column=1)
    rgb = lambda c: c.rgb if c is not None and isinstance(c.rgb, str) else None
    value = cell.value
    kind = "bool" if isinstance(value, bool) else ("error" if cell.data_type == "e" else "other")
    rows[str(row)] = {"bold": bool(cell.font.b), "color": rgb(cell.font.color), "vertical": cell.alignment.vertical,
                      "fill": rgb(cell.fill.fgColor) if cell.fill.fill_type == "solid" else None,
                      "border": cell.border.bottom.style if cell.border.bottom is not None else None,
                      "format": cell.number_format, "value": kind + ":" + str(value)}
print(json.dumps(rows))
)py";
  writeBytes(file.parent_path() / "read.py", script);
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const render::testing::CommandOutput out = render::testing::runCommand(
      python + " " + render::testing::quoted(file.parent_path() / "read.py") + " " + render::testing::quoted(file));
  EXPECT_EQ(out.code, 0) << out.text;
  return parseJson(out.text);
}

TEST_F(LookAgreement, PngPdfAndXlsxAgreeOnEveryCase) {
  const RunResult png = runCli({"render", "t.json", "t.png", "--range", "A1:A" + std::to_string(rows)}, dir.path());
  ASSERT_EQ(png.code, 0) << png.err;
  const RunResult pdf = runCli({"render", "t.json", "t.pdf"}, dir.path());
  ASSERT_EQ(pdf.code, 0) << pdf.err;
  const RunResult xlsx = runCli({"convert", "t.json", "t.xlsx"}, dir.path());
  ASSERT_EQ(xlsx.code, 0) << xlsx.err;

  const PngPixels pixels(dir / "t.png", rows * kRowHeight);
  const Json report = render::testing::checkPdf(dir / "t.pdf");
  ASSERT_EQ(report["pages"].size(), 1u);
  const PdfRows printed(report["pages"].at(0)["content"].stringValue());
  const std::map<int, std::string> printedTexts = pdfTexts(dir / "t.pdf");
  const Json book = xlsxCells(dir / "t.xlsx");

  const std::vector<Reference> refs = references();
  ASSERT_NE(printed.font.at(1), printed.font.at(2)) << "the bold reference prints in a font of its own";
  const auto pngShown = [&](int row) {
    for (std::size_t i = 0; i < refs.size(); ++i) {
      if (pixels.block(row) == pixels.block(static_cast<int>(i) + 1)) return normalised(refs[i].verdict);
    }
    return std::string("?");
  };
  // As in the PNG, the same text as a reference row's: the file holds only the glyphs its cell shows, so a
  // value cut at the cell's edge is cut as the reference text is.
  const auto pdfShown = [&](int row) {
    const auto found = printedTexts.find(row);
    if (found == printedTexts.end()) return std::string();
    for (std::size_t i = 0; i < refs.size(); ++i) {
      const auto ref = printedTexts.find(static_cast<int>(i) + 1);
      if (ref != printedTexts.end() && ref->second == found->second) return normalised(refs[i].verdict);
    }
    return normalised(found->second);
  };
  const auto rgb = [](const Json& value) {
    return value.kind() == Json::Kind::String ? value.stringValue().substr(2) : std::string();
  };

  for (const Case& c : all) {
    const int row = rowOf(c);
    const Json& cell = book[std::to_string(row)];
    std::string fromPng, fromPdf, fromXlsx;
    switch (c.aspect) {
      case Aspect::Bold:
        fromPng = pngShown(row);
        fromPdf = printed.font.at(row) == printed.font.at(2)   ? "bold"
                  : printed.font.at(row) == printed.font.at(1) ? "regular"
                                                               : "?";
        fromXlsx = cell["bold"].asBool(false) ? "bold" : "regular";
        break;
      case Aspect::Border: {
        fromPng = pixels.border(row);
        fromPdf = printed.border(row);
        const Json& name = cell["border"];
        fromXlsx = name.kind() != Json::Kind::String ? "none"
                   : kBorderTable.contains(name.stringValue()) ? kBorderTable.at(name.stringValue())
                                                               : "unknown " + name.stringValue();
        break;
      }
      case Aspect::FontColour:
        fromPng = pixels.has(row, "ff0000") ? "red" : pixels.has(row, "201f1e") ? "default" : "?";
        fromPdf = printed.textColour.at(row) == "1 0 0"   ? "red"
                  : printed.textColour.at(row) == "0 0 0" ? "default"
                                                          : "?";
        fromXlsx = rgb(cell["color"]) == "FF0000" ? "red" : rgb(cell["color"]) == "000000" ? "default" : "?";
        break;
      case Aspect::Fill: {
        const std::string& p = pixels.at(kCellWidth / 2, (row - 1) * kRowHeight + kRowHeight / 2);
        fromPng = p == "ff0000" ? "red" : p == "ffffff" ? "none" : "?";
        const auto filled = printed.fillColour.find(row);
        fromPdf = filled == printed.fillColour.end() ? "none" : filled->second == "1 0 0" ? "red" : "?";
        fromXlsx = cell["fill"].kind() == Json::Kind::Null ? "none" : rgb(cell["fill"]) == "FF0000" ? "red" : "?";
        break;
      }
      case Aspect::Vertical: {
        fromPng = pngShown(row) == "regular" ? "bottom" : pngShown(row);
        const auto near = [&](int reference) {
          return std::fabs(printed.baseline.at(row) - printed.baseline.at(reference)) < 0.01;
        };
        fromPdf = near(1) ? "bottom" : near(3) ? "top" : near(4) ? "middle" : "?";
        const Json& v = cell["vertical"];
        fromXlsx = v.kind() == Json::Kind::Null ? "bottom" : v.stringValue() == "center" ? "middle" : v.stringValue();
        break;
      }
      case Aspect::Shown:
        fromPng = pngShown(row);
        fromPdf = pdfShown(row);
        fromXlsx = cell["value"].stringValue().starts_with("other:") ? "format:" + cell["format"].stringValue()
                                                                      : cell["value"].stringValue();
        EXPECT_EQ(fromXlsx, c.xlsx) << "row " << row << " " << c.cell;
        fromXlsx = c.expected;
        break;
    }
    const std::string what = "row " + std::to_string(row) + ": " + c.cell + " " + c.style;
    EXPECT_EQ(fromPng, c.expected) << "PNG, " << what;
    EXPECT_EQ(fromPdf, c.expected) << "PDF, " << what;
    EXPECT_EQ(fromXlsx, c.expected) << "XLSX, " << what;
  }
  // The number too wide shows the same number of signs in both drawings.
  const Case& wide = all.back();
  ASSERT_EQ(wide.expected, "hashes");
  const std::string signs = printedTexts.at(rowOf(wide));
  const auto ref = std::find_if(refs.begin(), refs.end(), [&](const Reference& r) { return r.verdict == signs; });
  ASSERT_NE(ref, refs.end()) << signs;
  EXPECT_EQ(pixels.block(rowOf(wide)), pixels.block(static_cast<int>(ref - refs.begin()) + 1)) << signs;
}

}  // namespace
}  // namespace brivane::cli::testing
