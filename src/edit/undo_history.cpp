/*
 * Starts an undo history with its limit clamped to at least one.
 */
#include "edit/undo_history.h"

#include <algorithm>

namespace brivane::edit {

// The explicit std::size_t is needed because the literal 1 is an int.
UndoHistory::UndoHistory(model::Workbook* target, Selection* active, std::size_t limit)
    : workbook(target), selection(active), limit_(std::max<std::size_t>(limit, 1)) {}

}  // namespace brivane::edit
