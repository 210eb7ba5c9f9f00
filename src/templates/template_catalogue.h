// The sixteen built-in templates in five categories, the lookups of the templates and new commands,
// and generation: a builder fills a template book, the book becomes the workbook JSON document, and the
// document's reader makes the workbook.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "model/workbook.h"
#include "templates/template_book.h"

namespace brivane::templates {

struct TemplateEntry {
  std::string id;  // what the user types: ASCII, lower case and "-"
  std::string title;
  std::string description;
  std::string category;  // a category id
  bool featured = false;
  void (*build)(TemplateBook&) = nullptr;  // null while the template's builder is not written
};

// An entry without its builder.
struct TemplateInfo {
  std::string id;
  std::string title;
  std::string description;
  std::string category;
  bool featured = false;
};

struct TemplateCategory {
  std::string_view id;
  std::string_view label;
};

const std::vector<TemplateEntry>& templateCatalog();
const std::vector<TemplateCategory>& templateCategories();
std::vector<TemplateInfo> listTemplates();
// Exact bytes: no case folding, no trimming. Null when there is none.
const TemplateEntry* findTemplate(std::string_view id);
// "Plantilla desconocida: <id>".
std::string unknownTemplateMessage(std::string_view id);

// The workbook JSON document of the template; an empty timestamp stands for now. Failures: the
// unknown id, or "<id>: " and the message of a kit error raised while building.
core::Result<core::Json> generateTemplateDocument(std::string_view id, const TemplateDate& date, std::string timestamp);
// The document of a filled book; a book without sheets first gets "Hoja1".
core::Json toJsonDocument(TemplateBook& book, std::string timestamp);
// Generation, then the workbook JSON reader; both times are the timestamp (now when empty).
core::Result<model::Workbook> workbookFromTemplate(std::string_view id, const TemplateDate& date,
                                                   std::string timestamp = {});

}  // namespace brivane::templates
