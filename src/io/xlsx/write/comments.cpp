/*
 * Gathers the notes of one sheet from JSON into SheetNote records, then prints those records as
 * two XML parts. collectSheetNotes comes first, and both writers take its result, so the comment
 * list and the hidden boxes cover the same cells. Nothing is shared between the writers beyond
 * that argument. The comments part is sorted by cell while the drawing keeps the collected order,
 * which works because each box names its own row and column.
 */
#include "io/xlsx/write/comments.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "io/common/text_keys.h"
#include "io/xml/node.h"
#include "model/a1.h"

namespace brivane::io {

using core::Json;

std::string noteAuthor(const Json& note) {
  const Json& author = note["author"];
  if (author.kind() == Json::Kind::String && !author.stringValue().empty()) return author.stringValue();
  return "Brivane";
}

// Sets `hadReplies` to true but never back to false, so one flag can gather over many notes; it
// may be null. A reply without a string text still gets its "author: " line. The text "Hi" with
// the reply "Ok" by Ana gives "Hi", a line break and "Ana: Ok".
std::string noteTextWithReplies(const Json& note, bool* hadReplies) {
  const Json& own = note["text"];
  std::string text = own.kind() == Json::Kind::String ? own.stringValue() : std::string();
  const Json& replies = note["replies"];
  if (replies.kind() != Json::Kind::Array) return text;
  for (const Json& reply : replies.elements()) {
    if (hadReplies != nullptr) *hadReplies = true;
    const Json& replyText = reply["text"];
    text += '\n';
    text += noteAuthor(reply);
    text += ": ";
    if (replyText.kind() == Json::Kind::String) text += replyText.stringValue();
  }
  return text;
}

SheetNotes collectSheetNotes(const Json& comments) {
  SheetNotes result;
  if (comments.kind() != Json::Kind::Object) return result;
  // Holds positions in result.notes, not pointers, because push_back may move the elements.
  std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> byCell;
  for (const auto& [key, note] : comments.members()) {
    if (note.kind() != Json::Kind::Object) continue;
    const std::optional<core::CellRef> cell = core::tryParseCellRef(key);
    if (!cell) continue;
    // The size taken here is the position the new note will have, so the push_back must follow
    // directly. For a cell already known, emplace changes nothing and gives the earlier position.
    const auto [at, isNew] = byCell.emplace(std::make_pair(cell->row, cell->col), result.notes.size());
    if (isNew) {
      result.notes.push_back({cell->row, cell->col, noteAuthor(note), noteTextWithReplies(note, &result.hadReplies)});
    } else {
      // The first member keeps the author field; a later one can only show its author inside the
      // text, in the same form as a reply.
      SheetNote& first = result.notes[at->second];
      first.text += '\n';
      first.text += noteAuthor(note);
      first.text += ": ";
      first.text += noteTextWithReplies(note, &result.hadReplies);
      result.merged = true;
    }
  }
  return result;
}

std::string writeCommentsPart(const SheetNotes& notes) {
  // Sorts pointers, by row and then column (B1 before A2), so the caller's notes keep their order
  // and no text is copied.
  std::vector<const SheetNote*> sorted;
  sorted.reserve(notes.notes.size());
  for (const SheetNote& note : notes.notes) sorted.push_back(&note);
  std::sort(sorted.begin(), sorted.end(), [](const SheetNote* a, const SheetNote* b) {
    return a->row != b->row ? a->row < b->row : a->col < b->col;
  });
  // Both containers refer to strings inside `notes`, which must stay unchanged during the call. An
  // id is the author's position in `authors`, by first use in sorted order.
  std::vector<const std::string*> authors;
  std::unordered_map<std::string_view, std::size_t> authorIds;
  std::string list;
  for (const SheetNote* note : sorted) {
    const auto [at, isNew] = authorIds.emplace(note->author, authors.size());
    if (isNew) authors.push_back(&note->author);
    list += "<comment ref=\"" + columnLetters(note->col) + std::to_string(note->row) + "\" authorId=\"" +
            std::to_string(at->second) + "\"><text><r><rPr><sz val=\"9\"/><rFont val=\"Tahoma\"/></rPr><t";
    // Without this attribute a reader may drop the outer blanks or the line breaks that separate
    // replies.
    if (hasOuterWhitespace(note->text) || note->text.find('\n') != std::string::npos) list += " xml:space=\"preserve\"";
    list += '>' + xmlText(note->text) + "</t></r></text></comment>";
  }
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors>";
  for (const std::string* author : authors) out += "<author>" + xmlText(*author) + "</author>";
  out += "</authors><commentList>" + list + "</commentList></comments>";
  return out;
}

std::string writeVmlDrawing(const SheetNotes& notes, std::int32_t partNumber) {
  std::string out =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
      "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"" +
      std::to_string(partNumber) +
      "\"/></o:shapelayout>"
      "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
      "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
  // Each part number starts its own run of 1024 ids, matching the idmap above: part 2 starts at
  // 2049.
  std::int64_t shapeId = static_cast<std::int64_t>(partNumber) * 1024 + 1;
  for (const SheetNote& note : notes.notes) {
    // SheetNote counts rows and columns from 1, the drawing from 0.
    const std::int64_t r0 = note.row - 1;
    const std::int64_t c0 = note.col - 1;
    // Pairs of cell and offset for the left, top, right and bottom edges. C5 has r0 4 and c0 2,
    // giving "3, 15, 3, 2, 5, 15, 7, 16": one column to the right, starting a row higher. The max
    // keeps a note in row 1 from getting top row -1.
    const std::string anchor = std::to_string(c0 + 1) + ", 15, " + std::to_string(std::max<std::int64_t>(r0 - 1, 0)) +
                               ", 2, " + std::to_string(c0 + 3) + ", 15, " + std::to_string(r0 + 3) + ", 16";
    out += "<v:shape id=\"_x0000_s" + std::to_string(shapeId++) +
           "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;"
           "height:59.25pt;z-index:1;visibility:hidden\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\">"
           "<v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
           "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\">"
           "<div style=\"text-align:left\"/></v:textbox><x:ClientData ObjectType=\"Note\">"
           "<x:MoveWithCells/><x:SizeWithCells/><x:Anchor>" +
           anchor + "</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>" + std::to_string(r0) + "</x:Row><x:Column>" +
           std::to_string(c0) + "</x:Column></x:ClientData></v:shape>";
  }
  out += "</xml>";
  return out;
}

}  // namespace brivane::io
