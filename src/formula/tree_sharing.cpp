// Finding a tree to share for each formula cell of a sheet being registered, column by column.
#include "formula/tree_sharing.h"

#include <algorithm>

#include "formula/parser.h"
#include "formula/relative_form.h"

namespace brivane::formula {

std::optional<TreeSharing::Shared> TreeSharing::find(std::string_view text, std::int32_t row, std::int32_t col) {
  if (column_ == nullptr || col != col_) column_ = &columns_[col];
  text_ = text;
  row_ = row;
  col_ = col;
  keyed_ = false;
  Column& column = *column_;
  if (!column.text.empty() && column.text == text) {
    Shared shared = column.last;
    shared.sameText = true;
    return shared;
  }
  // Most formulas filled down a column are plain enough to give their form without the tokenizer; the
  // others are tokenized for their form, and again if they must be parsed.
  keyed_ = plainRelativeForm(text, row, col, key_) || relativeForm(text, row, col, key_);
  if (!keyed_) return std::nullopt;
  for (std::size_t i = 0; i < column.forms.size(); ++i) {
    const Form& form = column.forms[i];
    if (!form.used || form.key != key_) continue;
    column.text = text;
    column.last =
        Shared{form.slot, ReferenceShift{row - form.row, col - form.col}, form.isVolatile, false, form.uncomputable};
    // The form found moves to the front: a column alternating between two formulas keeps both.
    std::rotate(column.forms.begin(), column.forms.begin() + static_cast<std::ptrdiff_t>(i),
                column.forms.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return column.last;
  }
  return std::nullopt;
}

std::optional<Node> TreeSharing::parse(ParseFailure* failure) {
  ParseResult parsed = parseFormula(text_, FormulaLocale::Spanish, failure);
  if (parsed.index() != 0) return std::nullopt;
  return std::move(std::get<0>(parsed));
}

void TreeSharing::remember(std::uint32_t slot, bool isVolatile, Uncomputable uncomputable) {
  Column& column = *column_;
  column.text = text_;
  column.last = Shared{slot, ReferenceShift{}, isVolatile, false, uncomputable};
  if (!keyed_) return;
  // The oldest form gives its place (and the memory of its key) to the new one, at the front.
  std::rotate(column.forms.begin(), column.forms.end() - 1, column.forms.end());
  Form& form = column.forms.front();
  form.key.swap(key_);
  form.slot = slot;
  form.row = row_;
  form.col = col_;
  form.isVolatile = isVolatile;
  form.used = true;
  form.uncomputable = uncomputable;
}

}  // namespace brivane::formula
