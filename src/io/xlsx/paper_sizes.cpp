/*
 * Maps XLSX paper codes to paper ids and back by scanning one constant table in order.
 */
#include "io/xlsx/paper_sizes.h"

#include <array>

namespace brivane::io {
namespace {

struct XlsxPaper {
  int code;
  std::string_view id;
};

// Each paper's own code first: writing takes the first row of an id.
constexpr std::array<XlsxPaper, 18> kXlsxPapers{{
    {1, "letter"},   {3, "tabloid"}, {4, "ledger"}, {5, "legal"}, {6, "statement"}, {7, "executive"},
    {8, "A3"},       {9, "A4"},      {11, "A5"},    {12, "B4"},   {13, "B5"},        {14, "folio"},
    {66, "A2"},      {70, "A6"},     {2, "letter"}, {10, "A4"},   {17, "tabloid"},   {18, "letter"},
}};

}  // namespace

// Codes may share an id, so a round trip can change the code: 18 gives "letter", which writes back
// as 1.
std::optional<std::string_view> paperIdFromXlsx(int code) {
  for (const XlsxPaper& paper : kXlsxPapers) {
    if (paper.code == code) return paper.id;
  }
  return std::nullopt;
}

int xlsxPaperCode(std::string_view id) {
  for (const XlsxPaper& paper : kXlsxPapers) {
    if (paper.id == id) return paper.code;
  }
  // An id not in the table, even "a4" since case counts, becomes 9, the code of A4.
  return 9;
}

}  // namespace brivane::io
