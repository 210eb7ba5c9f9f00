// The relative form is sound: two formulas with the same form, at two cells, read the same references
// once the first one's tree is moved by the distance between the cells. Random formulas over a small
// grid make equal forms frequent, and the reads of each formula parsed at its own cell are the oracle.
#include "formula/relative_form.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "eval_fixture.h"
#include "formula/names.h"
#include "model/a1.h"

namespace brivane::formula {
namespace {

class RelativeForm : public testing::EvalFixture {
 protected:
  std::string reference() {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto dollar = [&] { return pick(2) == 0 ? std::string("$") : std::string(); };
    const auto col = [&] { return dollar() + core::columnLetters(1 + pick(3)); };
    const auto row = [&] { return dollar() + std::to_string(1 + pick(3)); };
    const auto cell = [&] { return col() + row(); };
    std::string prefix = pick(5) == 0 ? (pick(2) == 0 ? "Hoja2!" : "'Hoja2'!") : "";
    switch (pick(5)) {
      case 0: return prefix + cell() + ":" + cell();
      case 1: return prefix + col() + ":" + col();
      case 2: return prefix + row() + ":" + row();
      default: return prefix + cell();
    }
  }
  std::string expression(int depth) {
    const unsigned choice = random() % (depth > 2 ? 3u : 6u);
    switch (choice) {
      case 0: return reference();
      case 1: return std::to_string(random() % 3);
      case 2: return "\"A" + std::to_string(1 + random() % 2) + "\"";
      case 3: return expression(depth + 1) + (random() % 2 == 0 ? "+" : "&") + expression(depth + 1);
      case 4: return "SUMA(" + expression(depth + 1) + ";" + expression(depth + 1) + ")";
      default: return "FILA(" + reference() + ")*(" + expression(depth + 1) + ")";
    }
  }
  std::vector<RangeRef> reads(const Node& tree, ReferenceShift shift) {
    std::vector<RangeRef> refs;
    collectFormulaReferences(workbook, tree, *sheet1, refs, shift);
    return refs;
  }

  std::mt19937 random{20261213};
};

TEST_F(RelativeForm, EqualFormsReadTheSameOnceMoved) {
  struct Written {
    std::string text;
    std::int32_t row;
    std::int32_t col;
  };
  std::map<std::string, std::vector<Written>> byForm;
  std::string key;
  for (int i = 0; i < 6000; ++i) {
    Written written{expression(0), static_cast<std::int32_t>(1 + random() % 3), static_cast<std::int32_t>(1 + random() % 3)};
    ASSERT_TRUE(relativeForm(written.text, written.row, written.col, key)) << written.text;
    byForm[key].push_back(std::move(written));
  }
  std::size_t compared = 0;
  for (const auto& [form, texts] : byForm) {
    const Node first = testing::parseOrFail(texts.front().text);
    for (std::size_t i = 1; i < texts.size(); ++i) {
      const Written& other = texts[i];
      const ReferenceShift shift{other.row - texts.front().row, other.col - texts.front().col};
      EXPECT_EQ(reads(first, shift), reads(testing::parseOrFail(other.text), {}))
          << texts.front().text << " moved to " << other.text;
      ++compared;
    }
  }
  EXPECT_GT(compared, 1000u);  // the grid is small enough for forms to repeat often
}

TEST_F(RelativeForm, WhatTheFormKeepsApart) {
  // Pairs at (row, col) that must not share a form, though they look alike.
  struct Case {
    const char* a;
    std::int32_t rowA;
    const char* b;
    std::int32_t rowB;
  };
  const Case cases[] = {
      {"\"A1\"&A1", 1, "\"A2\"&A2", 2},  // a quoted text is no reference
      {"A$1", 1, "A$2", 2},              // an absolute row stays
      {"Hoja2!A1", 1, "A2", 2},          // another sheet's cell
      {"A1:B2", 1, "A2:B2", 2},          // one end moved, the other not
      {"1:1", 1, "1:2", 2},              // a whole row moved, another not
      {"$C:C", 1, "$C:D", 1},            // a whole column's relative end is relative to the column
      {"A1", 2, "A3", 2},                // a row above, a row below
      {"A1", 200, "A400", 200},          // far above, far below
  };
  std::string keyA;
  std::string keyB;
  for (const Case& c : cases) {
    ASSERT_TRUE(relativeForm(c.a, c.rowA, 3, keyA)) << c.a;
    ASSERT_TRUE(relativeForm(c.b, c.rowB, 3, keyB)) << c.b;
    EXPECT_NE(keyA, keyB) << c.a << " / " << c.b;
  }
  ASSERT_TRUE(relativeForm("SUMA(A1:B2;$C3)", 1, 1, keyA));
  ASSERT_TRUE(relativeForm("SUMA(A2:B3;$C4)", 2, 1, keyB));
  EXPECT_EQ(keyA, keyB);
}

// The form read straight from a plain text is the form of its tokens. Texts are pieces of formulas over
// the plain characters run together at random, so that pieces that only look like references (a column
// past the last, row 0, four letters, a range cut short) meet every neighbour.
TEST(PlainRelativeForm, IsTheFormOfTheTokens) {
  const char* pieces[] = {"A1",  "$B$2", "c3",  "AB12", "XFD1048576", "XFE1", "A0",   "A1048577", "ABCD1", "A1:B2",
                          "A1:", ":B2",  "A:B", "1:2",  "$1:$2",      "12",   "1E5",  "1e",       "SUMA",  "LOG10",
                          "si",  "(",    ")",   ";",    " ",          "+",    "-",    "*",        "/",     "^",
                          "&",   "=",    "<",   "<=",   "<>",         ">=",   ">",    "%",        "$",     ":",
                          "x",   "VERDADERO"};
  std::mt19937 random(4242);
  std::string plain;
  std::string tokenized;
  std::size_t plainTexts = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (unsigned n = 1 + random() % 8; n > 0; --n) text += pieces[random() % std::size(pieces)];
    const auto row = static_cast<std::int32_t>(1 + random() % 5);
    const auto col = static_cast<std::int32_t>(1 + random() % 5);
    if (!plainRelativeForm(text, row, col, plain)) continue;
    ++plainTexts;
    ASSERT_TRUE(relativeForm(text, row, col, tokenized)) << text;
    EXPECT_EQ(plain, tokenized) << text;
  }
  EXPECT_GT(plainTexts, 2000u);  // the pieces are plain often enough for the comparison to mean something
  // Formulas filled down a column are plain; names, texts, decimals and other sheets are left to the tokens.
  for (const char* text : {"A2*2", "D2+C2", "SUMA(A1:B2;$C3)", "SI(A1>=0; A1 ;-A1)%"}) {
    EXPECT_TRUE(plainRelativeForm(text, 2, 4, plain)) << text;
  }
  for (const char* text : {"A1+1,5", "\"a\"&A1", "Hoja2!A1", "A:A", "1:1", "VERDADERO", "ventas*2", "A1\t+1", "#N/A",
                           "A1:", "1E5"}) {
    EXPECT_FALSE(plainRelativeForm(text, 2, 4, plain)) << text;
  }
}

}  // namespace
}  // namespace brivane::formula
