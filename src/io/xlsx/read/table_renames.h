// References follow the tables the import renamed, as references follow a sheet the writer renames: a
// formula naming the table by its old name would name no table in the saved file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/workbook.h"

namespace brivane::io {

// Every reference to a renamed table (each pair: the name in the file, the name given) is written with
// the new name: in cells, defined names, table formulas, rules and validations; a structured reference,
// and the table's name alone where no defined name the formula sees bears it (renameTableReferences).
// When a formula of the workbook calls INDIRECT, whose texts do not follow, a warning names each renamed
// table.
void followTableRenames(model::Workbook& workbook, const std::vector<std::pair<std::string, std::string>>& renamed,
                        std::vector<std::string>* warnings);

}  // namespace brivane::io
