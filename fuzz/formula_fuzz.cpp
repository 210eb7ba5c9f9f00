// Formula text from files: tokenize and parse in both notations, translate references, convert to and
// from the XLSX form. Besides not crashing: a parsed tree copies to an equal tree, and a Spanish formula
// that parses keeps its shape (literals, references, operators, argument counts) once converted to the
// file form and parsed as English. Call names may differ there ("_xlfn." stays on newer functions).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/parser.h"
#include "formula/translate.h"
#include "formula/xlsx_formula.h"
#include "fuzz_require.h"

using namespace brivane::formula;
using brivane::fuzz::require;

namespace {

// An explicit stack: a chain of operators is as long as its formula.
bool sameShape(const Node& first, const Node& second) {
  std::vector<std::pair<const Node*, const Node*>> pending{{&first, &second}};
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    const auto ca = a->children();
    const auto cb = b->children();
    if (a->kind() != b->kind() || ca.size() != cb.size() || a->op() != b->op() || a->negate() != b->negate()) {
      return false;
    }
    if (ca.empty() && a->kind() != NodeKind::Call && !(*a == *b)) return false;
    for (std::size_t i = 0; i < ca.size(); ++i) pending.emplace_back(&ca[i], &cb[i]);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)tokenize(text, FormulaLocale::English);
  (void)xlsxFormulaToLocal(text);
  (void)translateFormula("=" + std::string(text), -3, 2);

  const ParseResult local = parseFormula(text, FormulaLocale::Spanish);
  if (const auto* tree = std::get_if<Node>(&local)) {
    const Node copy = *tree;
    require(copy == *tree, "a copied tree differs");
    (void)referencesOf(*tree);
    const ParseResult english = parseFormula(localFormulaToXlsx(text), FormulaLocale::English);
    const auto* same = std::get_if<Node>(&english);
    require(same != nullptr && sameShape(*same, *tree), "the file form parses to another shape");
  } else {
    require(!std::get<std::string>(local).empty(), "failure without a message");
  }
  return 0;
}
