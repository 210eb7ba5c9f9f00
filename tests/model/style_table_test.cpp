/*
 * Pins down how cell styles are stored and how the JSON helpers beneath them behave. A partial
 * style is completed from the default style, then looked up by content, so equal styles share one
 * index and a patch yields the index of the merged result. The later tests cover the deep merge
 * and the canonical text directly, with exact strings, so member order counts.
 */
#include "model/style_table.h"

#include <gtest/gtest.h>

#include "model/json_merge.h"

#include "model/json_fixture.h"

namespace brivane::model {
namespace {

using core::Json;

TEST(StyleTable, NoneFill) { EXPECT_EQ(noneStyleJson().dump(-1), R"({"type":"none","color":null})"); }

TEST(StyleTable, DefaultStyle) {
  EXPECT_EQ(defaultCellStyle().dump(-1),
            R"({"numFmt":"General","font":{"bold":false,"italic":false,"underline":false,"strike":false,)"
            R"("color":"#000000","name":"Aptos","size":11},"fill":{"type":"none","color":null},)"
            R"("border":{"top":null,"bottom":null,"left":null,"right":null,"diagonal":null},)"
            R"("align":{"h":"general","v":"bottom","wrap":false,"shrink":false,"indent":0,"rotate":0}})");
  // A new table is never empty: index 0 already holds the default style.
  const StyleTable table;
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.at(0).dump(-1), defaultCellStyle().dump(-1));
}

TEST(StyleTable, InternDeduplicatesByContent) {
  StyleTable table;
  EXPECT_EQ(table.intern(Json::object()), 0u);
  EXPECT_EQ(table.intern(parse(R"({"font":{"bold":true}})")), 1u);
  EXPECT_EQ(table.intern(parse(R"({"font":{"bold":true}})")), 1u);
  // Size 11 and General are the default values, so once completed this equals the bold style at
  // index 1, whatever the order of its members.
  EXPECT_EQ(table.intern(parse(R"({"font":{"size":11,"bold":true},"numFmt":"General"})")), 1u);
  EXPECT_TRUE(table.at(1)["font"]["bold"].asBool(false));
  EXPECT_EQ(table.at(1)["font"]["name"].stringValue(), "Aptos");

  const auto percent = table.applyPatch(1, parse(R"({"numFmt":"0%"})"));
  EXPECT_EQ(percent, 2u);
  EXPECT_EQ(table.at(percent)["numFmt"].stringValue(), "0%");
  EXPECT_TRUE(table.at(percent)["font"]["bold"].asBool(false));
  // Index 99 does not exist, so the patch lands on the default style and the bold of index 1 is
  // not carried over.
  const auto fromDefault = table.applyPatch(99, parse(R"({"numFmt":"0%"})"));
  EXPECT_FALSE(table.at(fromDefault)["font"]["bold"].asBool(true));

  EXPECT_EQ(table.at(5).dump(-1), table.at(0).dump(-1));
  // The largest index guards against a bounds check of the form index + 1, which would wrap to 0.
  EXPECT_EQ(table.at(static_cast<std::size_t>(-1)).dump(-1), table.at(0).dump(-1));
  EXPECT_EQ(table.toJson().size(), table.size());
  EXPECT_EQ(table.toJson().at(1).dump(-1), table.at(1).dump(-1));
  // Negative zero must not create a second entry; the canonical text tested below writes it as
  // plain 0.
  EXPECT_EQ(table.intern(parse(R"({"font":{"size":-0.0}})")), table.intern(parse(R"({"font":{"size":0}})")));
}

TEST(StyleTable, DocumentListKeepsPositions) {
  const Json bold = parse(R"({"font":{"bold":true}})");
  // A list from a document keeps its duplicates, because cells refer to styles by position.
  // Interning then answers with the first match, 0 for bold.
  StyleTable table(std::vector<Json>{bold, bold, Json(3)});
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.intern(bold), 0u);
  EXPECT_EQ(table.at(2).dump(-1), defaultCellStyle().dump(-1));  // a non-object merges to the default
  // The default sits at 2 here, not 0: a table built from a list gets no default put in front of
  // it.
  EXPECT_EQ(table.intern(Json::object()), 2u);
  EXPECT_EQ(StyleTable(std::vector<Json>{}).size(), 1u);
}

TEST(JsonMerge, DeepMergeRules) {
  struct Case {
    std::string base;
    std::string patch;
    std::string merged;
  };
  // A patch of many keys: replaced and merged members keep their places, new ones follow in order.
  std::string manyKeys, newKeys;
  for (int i = 0; i < 20; ++i) {
    const std::string member = ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    manyKeys += member;
    // k3 is left out because the base in the last case already has it: it keeps its place with the
    // new value 3, while the other 19 keys are appended.
    if (i != 3) newKeys += member;
  }
  // Null is stored as a value and does not delete the member. Arrays are replaced whole. A patch
  // that is not an object leaves the base alone at the top level, yet replaces a member when
  // nested.
  const Case cases[] = {
      {R"({"border":{"top":{"style":"thin"},"left":1}})", R"({"border":{"top":null}})", R"({"border":{"top":null,"left":1}})"},
      {R"({"a":1})", R"([1,2])", R"({"a":1})"},
      {R"(5)", R"({"a":{"b":1}})", R"({"a":{"b":1}})"},
      {R"({"a":[1,2],"b":{"c":1}})", R"({"a":[3],"b":{"d":2},"e":true})", R"({"a":[3],"b":{"c":1,"d":2},"e":true})"},
      {R"({"a":"x"})", R"({"a":{"b":1}})", R"({"a":{"b":1}})"},
      {R"({"a":{"b":1}})", R"({"a":"x"})", R"({"a":"x"})"},
      {R"({"a":1,"b":{"c":1},"k3":"x"})", R"({"b":{"d":2},"a":[3])" + manyKeys + "}",
       R"({"a":[3],"b":{"c":1,"d":2},"k3":3)" + newKeys + "}"},
  };
  for (const auto& c : cases) EXPECT_EQ(core::mergeJson(parse(c.base), parse(c.patch)).dump(-1), c.merged) << c.base;
}

TEST(JsonMerge, CanonicalText) {
  EXPECT_EQ(core::canonicalJson(parse(R"({"b": 1, "a": [true, null, {"z":0,"y":"\n"}]})")),
            R"({"a":[true,null,{"y":"\n","z":0}],"b":1})");
  EXPECT_EQ(core::canonicalJson(parse(R"({"é":1,"z":2})")), R"({"z":2,"é":1})");
  // U+1F600 is D83D DE00 in UTF-16 and so sorts before U+E000.
  EXPECT_EQ(core::canonicalJson(parse("{\"\xEE\x80\x80\":1,\"\xF0\x9F\x98\x80\":2}")),
            "{\"\xF0\x9F\x98\x80\":2,\"\xEE\x80\x80\":1}");
  EXPECT_EQ(core::canonicalJson(Json(-0.0)), "0");
  // Case is not folded when sorting: B is 0x42 and a is 0x61, so B comes first.
  EXPECT_EQ(core::canonicalJson(parse(R"({"B":1,"a":2,"":3})")), R"({"":3,"B":1,"a":2})");
}

}  // namespace
}  // namespace brivane::model
