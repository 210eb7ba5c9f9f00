#include "io/csv/delimited_tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::io {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Feeds the text in the given pieces as the importer does, then the final scan, and drains. A small
// `pieceBytes` makes every field longer than it gather in pieces.
Records tokenize(const std::vector<std::string>& pieces, char delimiter, std::size_t pieceBytes = 0) {
  DelimitedTokenizer tokenizer(delimiter);
  if (pieceBytes != 0) tokenizer.pieceBytes = pieceBytes;
  Records out;
  std::vector<std::string> record;
  auto drain = [&] {
    while (tokenizer.popRecord(record)) out.push_back(record);
  };
  for (const auto& piece : pieces) {
    tokenizer.buffer += piece;
    tokenizer.scan(false);
    drain();
  }
  tokenizer.scan(true);
  tokenizer.buffer.clear();
  tokenizer.finished = true;
  drain();
  return out;
}

struct Case {
  const char* name;
  std::string text;
  char delimiter;
  Records expected;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"plain", "a,b,c\n", ',', {{"a", "b", "c"}}},
      {"empty line has no fields", "a\n\nb\n", ',', {{"a"}, {}, {"b"}}},
      {"blank line keeps its blanks", "  \n", ',', {{"  "}}},
      {"quoted delimiter", "\"x,y\";z\n", ';', {{"x,y", "z"}}},
      {"quoted line end", "\"one\ntwo\",3\n", ',', {{"one\ntwo", "3"}}},
      {"escaped quotes", "\"say \"\"hi\"\"\"\n", ',', {{"say \"hi\""}}},
      {"text after closing quote", "\"ab\" cd,e\n", ',', {{"ab cd", "e"}}},
      {"blanks after closing quote dropped", "\"ab\"  ,\"c\" \t\n\"d\" e \"", ',', {{"ab", "c"}, {"d e \""}}},
      {"blanks before quote dropped", "  \"v\",x\n", ',', {{"v", "x"}}},
      {"blanks around raw value kept", " a , b \n", ',', {{" a ", " b "}}},
      {"quote inside raw field", "a\"b,c\n", ',', {{"a\"b", "c"}}},
      {"trailing delimiter at end of file", "a,b,", ',', {{"a", "b", ""}}},
      {"trailing delimiter before LF", "a,b,\n", ',', {{"a", "b", ""}}},
      {"last record without LF", "a,b\nc,d", ',', {{"a", "b"}, {"c", "d"}}},
      {"open quote runs to end less one LF", "a,\"rest\nof file\n", ',', {{"a", "rest\nof file"}}},
      {"quote as last byte closes at end", "a,\"b\"", ',', {{"a", "b"}}},
      {"only delimiters", ";;\n;;\n", ';', {{"", "", ""}, {"", "", ""}}},
      {"tab delimiter is not skipped as blank", "\ta\t\tb\n", '\t', {{"", "a", "", "b"}}},
      {"tab delimiter with quoted field", " \"x\"\t y\n", '\t', {{"x", " y"}}},
      {"empty quoted fields", "\"\",\"\"\n", ',', {{"", ""}}},
      {"quoted quote only", "\"\"\"\"\n", ',', {{"\""}}},
      // Line ends as Python's csv module reads them: LF, CR LF and CR end records outside quotes, and
      // inside quotes stay as written.
      {"CR ends a record", "a\r,b\n", ',', {{"a"}, {"", "b"}}},
      {"CR LF and CR end records", "a,b\r\nc\rd\n", ',', {{"a", "b"}, {"c"}, {"d"}}},
      {"empty CR LF line has no fields", "a\r\n\r\nb\r\n", ',', {{"a"}, {}, {"b"}}},
      {"CR LF after a closing quote", "\"a\"\r\n\"b\"\r\"c\"", ',', {{"a"}, {"b"}, {"c"}}},
      {"quoted CR LF kept", "\"x\r\ny\",z\r\n", ',', {{"x\r\ny", "z"}}},
      {"quoted CR and LF CR kept", "\"x\ry\n\rz\"\r\n", ',', {{"x\ry\n\rz"}}},
      {"quoted CR LF beside a quote", "\"\r\n\"\"\r\n\"\r\n", ',', {{"\r\n\"\r\n"}}},
      {"open quote runs to end less one CR LF", "a,\"rest\r\nof file\r\n", ',', {{"a", "rest\r\nof file"}}},
      {"open quote runs to end less one CR", "\"x\r\r", ',', {{"x\r"}}},
      {"empty text", "", ',', {}},
      {"multibyte text", "ñandú,€\n", ',', {{"ñandú", "€"}}},
  };
  return all;
}

TEST(DelimitedTokenizer, WholeText) {
  for (const auto& c : cases()) {
    EXPECT_EQ(tokenize({c.text}, c.delimiter), c.expected) << c.name;
  }
}

TEST(DelimitedTokenizer, EverySplitPointGivesTheSameRecords) {
  for (const auto& c : cases()) {
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      for (std::size_t pieceBytes : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        EXPECT_EQ(tokenize({c.text.substr(0, cut), c.text.substr(cut)}, c.delimiter, pieceBytes), c.expected)
            << c.name << " cut at " << cut << " in pieces of " << pieceBytes;
      }
    }
  }
}

// The quoted fields whose text begins or ends with a blank are named, whichever way the text is cut; blanks
// outside the quotes are not text and make no field named.
TEST(DelimitedTokenizer, QuotedFieldsWithBlanksAreNamed) {
  // A NUL after a closing quote is a blank outside the quotes, as trimmed from unquoted text.
  const std::string text = "\"  a\",b,\" c \",\"d\",  \"e\"  ,\"\tf\",\"\",\" \"\n\"x\"" + std::string(1, '\0') + "\n";
  const std::vector<std::vector<std::uint32_t>> expected = {{0, 2, 5, 7}, {}};
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    DelimitedTokenizer tokenizer(',');
    tokenizer.buffer = text.substr(0, cut);
    tokenizer.scan(false);
    tokenizer.buffer = text.substr(cut);
    tokenizer.scan(true);
    std::vector<std::string> record;
    RecordNotes notes;
    ASSERT_TRUE(tokenizer.popRecord(record, &notes));
    EXPECT_EQ(record, (std::vector<std::string>{"  a", "b", " c ", "d", "e", "\tf", "", " "}));
    EXPECT_EQ(notes.quotedBlanks, expected[0]) << cut;
    ASSERT_TRUE(tokenizer.popRecord(record, &notes));
    EXPECT_EQ(record, (std::vector<std::string>{"x"})) << cut;
    EXPECT_EQ(notes.quotedBlanks, expected[1]) << cut;
  }
}

TEST(DelimitedTokenizer, ByteByByte) {
  for (const auto& c : cases()) {
    std::vector<std::string> pieces;
    for (char ch : c.text) pieces.emplace_back(1, ch);
    EXPECT_EQ(tokenize(pieces, c.delimiter), c.expected) << c.name;
  }
}

TEST(DelimitedTokenizer, ConsumedTextIsErased) {
  DelimitedTokenizer tokenizer(',');
  tokenizer.buffer = "a,b\nc,\"d";
  tokenizer.scan(false);
  ASSERT_EQ(tokenizer.records.size(), 1u);
  EXPECT_TRUE(tokenizer.buffer.empty());
  EXPECT_EQ(tokenizer.state, 2);
  tokenizer.buffer += "\"\n";
  tokenizer.scan(false);
  ASSERT_EQ(tokenizer.records.size(), 2u);
  EXPECT_EQ(tokenizer.records.back(), (std::vector<std::string>{"c", "d"}));
  EXPECT_TRUE(tokenizer.buffer.empty());
}

TEST(DelimitedTokenizer, AnUnfinishedRecordWaitsForTheEnd) {
  const Records expected[] = {{{"a", "b"}}, {{"a"}}, {{"a"}}, {{"a", ""}}, {{"  "}}};
  const char* texts[] = {"a,b", "\"a", "\"a\"", "a,", "  "};
  for (std::size_t k = 0; k < std::size(texts); ++k) {
    DelimitedTokenizer tokenizer(',');
    tokenizer.buffer = texts[k];
    tokenizer.scan(false);
    EXPECT_TRUE(tokenizer.records.empty()) << texts[k];
    tokenizer.scan(true);
    Records out;
    std::vector<std::string> record;
    while (tokenizer.popRecord(record)) out.push_back(record);
    EXPECT_EQ(out, expected[k]) << texts[k];
  }
}

TEST(DelimitedTokenizer, RecycledRecordsDoNotLeakOldFields) {
  // A reused vector that held a longer record must come back with only the new fields.
  const Records expected = {{"1", "2", "3", "4"}, {"5"}, {"6", "7"}, {}};
  EXPECT_EQ(tokenize({"1,2,3,4\n", "5\n", "6,7\n", "\n"}, ','), expected);
}

// A long unquoted line and a field opened by a lone quote go through in pieces without the scan
// re-examining old text; the expected contents are built directly.
TEST(DelimitedTokenizer, LongLineAndUnclosedQuoteInPieces) {
  const std::string longField(3'000'000, 'x');
  std::vector<std::string> pieces;
  const std::string text = "head\n" + longField + ",tail\n\"" + longField;
  for (std::size_t at = 0; at < text.size(); at += 65'536) pieces.push_back(text.substr(at, 65'536));
  const Records expected = {{"head"}, {longField, "tail"}, {longField}};
  EXPECT_EQ(tokenize(pieces, ','), expected);
}

// The line where a field that the text ended inside began, whichever way the text is cut.
TEST(DelimitedTokenizer, LineOfAnUnclosedQuote) {
  // The same lines with LF, with CR LF and CR (a CR LF inside quotes is one line end too).
  for (const std::string text : {"a,b\n\"c\nd\",e\n\n\"\"\"f\",g\nh,\"i\nj\nk\n",
                                 "a,b\r\n\"c\r\nd\",e\r\r\"\"\"f\",g\r\nh,\"i\r\nj\rk\r\n"}) {
    for (std::size_t piece = 1; piece <= text.size(); ++piece) {
      DelimitedTokenizer tokenizer(',');
      for (std::size_t at = 0; at < text.size(); at += piece) {
        tokenizer.buffer += text.substr(at, piece);
        tokenizer.scan(false);
      }
      EXPECT_EQ(tokenizer.unclosedQuoteLine, 0u) << piece;  // not known before the end
      tokenizer.scan(true);
      EXPECT_EQ(tokenizer.unclosedQuoteLine, 6u) << piece;
    }
  }
  DelimitedTokenizer closed(',');
  closed.buffer = "\"a\nb\",c\n";
  closed.scan(true);
  EXPECT_EQ(closed.unclosedQuoteLine, 0u);
}

// With a field cap a record keeps its first fields only; the others are counted and classified, and
// the kept fields, the count and the classification agree with an uncapped tokenizer's record, for
// every way of cutting the text into pieces.
TEST(DelimitedTokenizer, FieldsBeyondTheCapAreCountedAndClassified) {
  // A classification that tells fields apart by length and first byte.
  const auto classify = [](std::string_view field) -> std::uint32_t {
    return (1u << (field.size() % 16)) | (field.empty() ? 0u : 1u << (16 + static_cast<unsigned char>(field[0]) % 16));
  };
  std::vector<std::string> texts;
  for (const Case& c : cases()) {
    if (c.delimiter == ',') texts.push_back(c.text);
  }
  texts.push_back("a,b,c,d,e,f\n1,\"2,x\",3,\"4\"\"\",,\n\n,,,,,,,,\nz");
  texts.push_back("1,2,3,\"open\nquote,4");
  for (const std::string& text : texts) {
    for (std::size_t cap = 0; cap <= 4; ++cap) {
      for (std::size_t split = 0; split <= text.size(); ++split) {
        DelimitedTokenizer capped(',');
        capped.fieldCap = cap;
        capped.classify = classify;
        DelimitedTokenizer whole(',');
        for (const std::string& piece : {text.substr(0, split), text.substr(split)}) {
          capped.buffer += piece;
          whole.buffer += piece;
          capped.scan(false);
          whole.scan(false);
        }
        capped.scan(true);
        whole.scan(true);
        std::vector<std::string> kept;
        std::vector<std::string> all;
        RecordNotes notes;
        while (whole.popRecord(all)) {
          ASSERT_TRUE(capped.popRecord(kept, &notes)) << text;
          const DroppedFields& dropped = notes.dropped;
          const std::size_t keep = std::min(cap, all.size());
          EXPECT_EQ(kept, std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(keep)));
          EXPECT_EQ(dropped.count, all.size() - keep);
          std::uint32_t traits = 0;
          for (std::size_t i = keep; i < all.size(); ++i) traits |= classify(all[i]);
          EXPECT_EQ(dropped.traits, traits) << text << " cap " << cap << " split " << split;
        }
        EXPECT_FALSE(capped.popRecord(kept));
      }
    }
  }
}

}  // namespace
}  // namespace brivane::io
