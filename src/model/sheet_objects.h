// Typed readings of the sheet objects kept as JSON (autofilter, comments, chart position), so that the
// writers, layout and rendering interpret them alike. Nothing here fails: unreadable input gives defaults.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "model/a1.h"

namespace brivane::model {

struct AutoFilterColumn {
  enum class Kind : std::int32_t { Values = 0, Number = 1, Text = 2, Other = 3 };
  Kind kind = Kind::Values;
  std::vector<std::string> values;
  std::string op;
  double a = 0.0;
  std::optional<double> b;
  std::string text;
};

enum class CommentKind : std::int32_t { Note = 0, Thread = 1 };

struct CommentReply {
  std::string author;
  std::string text;
  std::string date;
};

struct Comment {
  std::optional<CommentKind> kind;
  std::string author;
  std::string text;
  bool resolved = false;
  std::optional<std::string> date;
  std::optional<std::vector<CommentReply>> replies;
};

struct ChartFrame {
  double x = 400;
  double y = 150;
  double w = 480;
  double h = 300;
};

// The filtered rectangle. Normalises the object in place: a range text becomes {"r1","c1","r2","c2"}
// (null when it does not read) and "filters" becomes an object; pass a copy to keep the stored one.
std::optional<core::Range> autoFilterFromJson(core::Json& autofilter);
// Filters by their column offset within the range, ascending; unreadable keys and values are skipped.
std::map<std::int32_t, AutoFilterColumn> autoFilterColumnsFromJson(const core::Json& autofilter);
std::optional<AutoFilterColumn> autoFilterColumnFromJson(const core::Json& filter);

Comment commentsFromJson(const core::Json& comment);
bool isThreadedComment(const core::Json& comment);

ChartFrame chartFrameFromJson(const core::Json& chart);

}  // namespace brivane::model
