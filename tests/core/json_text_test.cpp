// The text form of JSON values: the writer's exact output and the parser's values and messages.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/json.h"

namespace brivane::core {
namespace {

// An indent of -1 gives the one-line form with no spaces. An indent of 0 is different: it still
// breaks lines.
std::string compact(const Json& v) { return v.dump(-1); }

// Text that parses yields "(parsed)", so input accepted by mistake shows up as an ordinary
// mismatch against the expected message.
std::string parseError(std::string_view text) {
  auto r = Json::parse(text);
  return r.ok() ? std::string("(parsed)") : r.message();
}

// A failed parse is recorded and Null is returned, so the test continues instead of asking a
// failed result for its value.
Json parsed(std::string_view text) {
  auto r = Json::parse(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.message());
  return r.ok() ? std::move(r).value() : Json();
}

// Whole numbers below 2^53 in magnitude are written with all their digits, so 1e15 is not
// shortened to 1e+15. Other finite values take the shorter of plain and exponent form, with plain
// winning a tie: 0.001 and 1e-03 both have five characters, so 0.001 stays, while 0.0001 is longer
// than 1e-04 and gives way. Negative zero loses its sign.
TEST(JsonDump, Numbers) {
  struct Case {
    double value;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.1, "0.1"},
      {1e21, "1e+21"},
      {std::ldexp(1.0, 60), "1152921504606846976"},
      {1e15, "1000000000000000"},
      {1e16, "1e+16"},
      {9007199254740992.0, "9007199254740992"},
      {9007199254740991.0, "9007199254740991"},
      {-9007199254740991.0, "-9007199254740991"},
      {-0.0, "0"},
      {0.5, "0.5"},
      {1e-7, "1e-07"},
      {1.5e-7, "1.5e-07"},
      {0.000123, "0.000123"},
      {0.001, "0.001"},
      {0.0001, "1e-04"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-123.456, "-123.456"},
      {1234567.5, "1234567.5"},
      {std::nan(""), "null"},
      {inf, "1e99999"},  // read back as the same infinity
      {-inf, "-1e99999"},
  };
  for (const auto& c : cases) EXPECT_EQ(compact(Json(c.value)), c.text) << c.value;
}

// The number text against the standard library's shortest form, over decimals of few digits, their
// neighbouring doubles and random bit patterns.
TEST(JsonDump, NumberTextIsTheShortestForm) {
  const auto reference = [](double x) -> std::string {
    char text[64];
    if (!std::isfinite(x)) return "null";
    // Without this branch to_chars would give "1e+15" for 1e15 and "-0" for negative zero. Going
    // through long long gives plain digits and an unsigned 0.
    if (x == std::floor(x) && std::fabs(x) < 9007199254740992.0) {
      return std::string(text, std::to_chars(text, text + sizeof text, static_cast<long long>(x)).ptr);
    }
    return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
  };
  const auto written = [](double x) {
    // The buffer has exactly the size the header states, so the longest number text must fit in
    // kNumberTextBytes.
    char text[kNumberTextBytes];
    return std::string(text, writeNumberText(text, x));
  };
  std::uint64_t state = 99;
  const auto next = [&] {
    // The fixed start value makes the sequence repeatable. The multiplication wraps modulo 2^64,
    // which leaves the low bits with short periods, so the shift drops eleven of them and returns
    // 53 bits.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 11;
  };
  for (int i = 0; i < 400'000; ++i) {
    const int decimals = 1 + static_cast<int>(next() % 14);
    const double scale = std::pow(10.0, decimals);
    const double whole = static_cast<double>(next() % 1'000'000'000'000'000ull) / std::pow(10.0, static_cast<double>(next() % 16));
    // Rounds to the chosen count of decimals. With two decimals, 12.3456 becomes 1235 / 100 =
    // 12.35.
    double x = std::round(whole * scale) / scale;
    // About a quarter of the values move to an adjacent double. Such a neighbour must not be
    // written as the short decimal beside it, since that text would read back as a different
    // number.
    if (next() % 4 == 0) x = std::nextafter(x, next() % 2 == 0 ? 0.0 : 1e300);
    if (next() % 2 == 0) x = -x;
    ASSERT_EQ(written(x), reference(x)) << x;
    // One draw fills the upper 53 bits and another the lower 11, so every exponent can occur.
    // About one pattern in 2048 has all exponent bits set, which in practice means NaN, and both
    // sides then give "null".
    const double bits = std::bit_cast<double>(next() << 11 | next() % 2048);
    ASSERT_EQ(written(bits), reference(bits));
  }
  for (const double x : {1.5, 99977.42, 0.5, 123456789012345.6, 999999999999999.9, 1e15 + 0.5, -2.25, 1.0000000000001}) {
    EXPECT_EQ(written(x), reference(x)) << x;
  }
}

TEST(JsonDump, Strings) {
  EXPECT_EQ(compact(Json(std::string("a\x1f" "b"))), "\"a\\u001fb\"");
  EXPECT_EQ(compact(Json("\xC3\xA9")), "\"\xC3\xA9\"");
  EXPECT_EQ(compact(Json("a/b")), "\"a/b\"");
  EXPECT_EQ(compact(Json("\"\\\b\f\n\r\t\x7f")), "\"\\\"\\\\\\b\\f\\n\\r\\t\x7f\"");
  EXPECT_EQ(compact(Json(std::string(1, '\0'))), "\"\\u0000\"");
  EXPECT_EQ(compact(Json("\xff\xfe")), "\"\xff\xfe\"");  // bytes are not checked
}

TEST(JsonDump, ScalarsAndEmptyContainers) {
  EXPECT_EQ(compact(Json()), "null");
  EXPECT_EQ(compact(Json(true)), "true");
  EXPECT_EQ(compact(Json(false)), "false");
  // Empty containers stay on one line even when indenting is on.
  EXPECT_EQ(Json::array().dump(2), "[]");
  EXPECT_EQ(Json::object().dump(2), "{}");
}

TEST(JsonDump, Indented) {
  const Json v{{"a", std::vector<Json>{1, 2}}, {"b", Json::object()}};
  EXPECT_EQ(v.dump(2), "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {}\n}");
  EXPECT_EQ(compact(v), "{\"a\":[1,2],\"b\":{}}");
  // Indent 0 puts each element on its own line with nothing before it.
  EXPECT_EQ(Json(std::vector<Json>{1}).dump(0), "[\n1\n]");
}

TEST(JsonDump, MembersInStoredOrder) {
  EXPECT_EQ(compact(Json{{"z", 1}, {"a", 2}}), "{\"z\":1,\"a\":2}");
  EXPECT_EQ(compact(Json{{"a", 2}, {"z", 1}}), "{\"a\":2,\"z\":1}");
}

TEST(JsonParse, Values) {
  const Json v = parsed(" {\"a\": [1, -2.5e3, true, false, null, \"x\"], \"b\": {}, \"c\": []} ");
  // Numbers are kept as values, not as text, so -2.5e3 comes back as -2500.
  EXPECT_EQ(compact(v), "{\"a\":[1,-2500,true,false,null,\"x\"],\"b\":{},\"c\":[]}");
  // A leading UTF-8 byte order mark is skipped.
  EXPECT_EQ(parsed("\xEF\xBB\xBF[1]").size(), 1u);
  EXPECT_EQ(parsed("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"").stringValue(), "\"\\/\b\f\n\r\t");
}

TEST(JsonParse, RepeatedKeyKeepsFirstPositionAndLastValue) {
  const Json v = parsed("{\"a\":1,\"b\":0,\"a\":2}");
  EXPECT_EQ(compact(v), "{\"a\":2,\"b\":0}");
}

TEST(JsonParse, RepeatedKeysInLargeObjects) {
  std::string text = "{";
  // Builds k0 to k99, then repeats four of these keys and adds one new key. That makes 100 + 1 =
  // 101 members: the repeats replace values in place, so k3 is still at index 3 and "new" lands at
  // index 100.
  for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k3\":\"again\",\"k99\":[],\"k15\":true,\"k16\":false,\"new\":1}";
  const Json v = parsed(text);
  ASSERT_EQ(v.size(), 101u);
  EXPECT_EQ(v["k3"].stringValue(), "again");
  EXPECT_EQ(v["k99"].kind(), Json::Kind::Array);
  EXPECT_TRUE(v["k15"].asBool(false));
  EXPECT_FALSE(v["k16"].asBool(true));
  EXPECT_EQ(v.members()[3].first, "k3");
  EXPECT_EQ(v.members()[100].first, "new");
}

TEST(JsonParse, UnicodeEscapes) {
  // D83D gives 0x3D and DE00 gives 0x200, so the code point is 0x10000 + (0x3D << 10) + 0x200 =
  // 0x1F600, four bytes in UTF-8. A surrogate without its partner becomes U+FFFD, which is EF BF
  // BD, rather than an error.
  EXPECT_EQ(parsed("\"\\uD83D\\uDE00\"").stringValue(), "\xF0\x9F\x98\x80");
  EXPECT_EQ(parsed("\"\\ud83dx\"").stringValue(), "\xEF\xBF\xBDx");
  EXPECT_EQ(parsed("\"\\uDE00\"").stringValue(), "\xEF\xBF\xBD");
  // The length 4 is given because the text ends in a NUL that a plain literal conversion would cut
  // off: two bytes for U+00E9, then "A", then the NUL.
  EXPECT_EQ(parsed("\"\\u00e9\\u0041\\u0000\"").stringValue(), std::string("\xC3\xA9" "A\0", 4));
  // A high surrogate followed by another escape: the first becomes U+FFFD, the second is read anew.
  EXPECT_EQ(parsed("\"\\uD83D\\u0041\"").stringValue(), "\xEF\xBF\xBD" "A");
  EXPECT_EQ(parsed("\"\\uD83D\\uD83D\\uDE00\"").stringValue(), "\xEF\xBF\xBD\xF0\x9F\x98\x80");
  EXPECT_EQ(parsed("\"\\uD83D\\n\"").stringValue(), "\xEF\xBF\xBD\n");
}

// Numbers out of range are not errors: too large gives infinity, and too small gives a zero that
// keeps its sign. Where zero is expected, the fallback is mostly 1, so a value that is not a
// number cannot pass by accident.
TEST(JsonParse, NumbersAtTheEdges) {
  EXPECT_EQ(parsed("1e400").asNumber(0), std::numeric_limits<double>::infinity());
  EXPECT_EQ(parsed("-1e400").asNumber(0), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(compact(parsed("1e400")), "1e99999");
  // The written form of an infinity is itself an overflowing number, so it survives parsing and
  // writing again.
  EXPECT_EQ(compact(parsed(compact(parsed("-1e400")))), "-1e99999");
  const double tiny = parsed("-1e-400").asNumber(1);
  EXPECT_EQ(tiny, 0.0);
  EXPECT_TRUE(std::signbit(tiny));
  EXPECT_TRUE(std::signbit(parsed("-0").asNumber(1)));
  EXPECT_EQ(parsed("0.1").asNumber(0), 0.1);
  EXPECT_EQ(parsed("123456789012345678901234567890").asNumber(0), 1.2345678901234568e29);
  // This lies just below the smallest normal double, so it must be read as a subnormal without
  // losing digits.
  EXPECT_EQ(parsed("2.2250738585072011e-308").asNumber(0), 2.2250738585072011e-308);
  EXPECT_EQ(parsed("9007199254740993").asNumber(0), 9007199254740992.0);
  EXPECT_EQ(parsed("0.30000000000000004").asNumber(0), 0.30000000000000004);
  EXPECT_EQ(parsed("1E2").asNumber(0), 100);
  EXPECT_EQ(parsed("1e-2").asNumber(0), 0.01);
  // These exponents do not fit a 32-bit integer, so a plain accumulation would wrap. A zero
  // mantissa must stay zero however large the exponent is.
  EXPECT_EQ(parsed("1e99999999999999999999999").asNumber(0), std::numeric_limits<double>::infinity());
  EXPECT_EQ(parsed("0e99999999999999999999999").asNumber(1), 0.0);
  EXPECT_EQ(parsed("0.00000000000000000000000000000000001e-99999999999").asNumber(1), 0.0);
  EXPECT_EQ(parsed(std::string(5000, '9')).asNumber(0), std::numeric_limits<double>::infinity());
  EXPECT_EQ(parsed("0." + std::string(5000, '0') + "1").asNumber(1), 0.0);
}

// Columns count bytes from 1, so after a byte order mark the first column is 4. Only \n starts a
// new line; \r takes up a column. Most errors point at the offending byte, a wrong literal at its
// first letter, and an unterminated string just after its opening quote. A bad escape is reported
// one past the bad character, and invalid UTF-8 just past the closing quote, since the quote in
// "\xC3" is at column 3 and the error at column 4.
TEST(JsonParse, ErrorMessages) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"", "Invalid JSON at line 1, column 1: unexpected end of input"},
      {"\xEF\xBB\xBF", "Invalid JSON at line 1, column 4: unexpected end of input"},
      {"  ", "Invalid JSON at line 1, column 3: unexpected end of input"},
      {"[1,\n2 3]", "Invalid JSON at line 2, column 3: expected ',' or ']'"},
      {"[1,]", "Invalid JSON at line 1, column 4: invalid value"},
      {"{\"a\":1,}", "Invalid JSON at line 1, column 8: expected a string key"},
      {"{\"a\" 1}", "Invalid JSON at line 1, column 6: expected ':'"},
      {"{\"a\":1 \"b\":2}", "Invalid JSON at line 1, column 8: expected ',' or '}'"},
      {"{1:2}", "Invalid JSON at line 1, column 2: expected a string key"},
      {"{", "Invalid JSON at line 1, column 2: expected a string key"},
      {"{\"a\":1", "Invalid JSON at line 1, column 7: unterminated object"},
      {"[1", "Invalid JSON at line 1, column 3: unterminated array"},
      {"[", "Invalid JSON at line 1, column 2: unexpected end of input"},
      {"tru", "Invalid JSON at line 1, column 1: invalid literal"},
      {"[nul]", "Invalid JSON at line 1, column 2: invalid literal"},
      {"nullx", "Invalid JSON at line 1, column 5: unexpected characters after the JSON value"},
      {"01", "Invalid JSON at line 1, column 2: unexpected characters after the JSON value"},
      {"+1", "Invalid JSON at line 1, column 1: invalid value"},
      {".5", "Invalid JSON at line 1, column 1: invalid value"},
      {"-", "Invalid JSON at line 1, column 2: invalid value"},
      {"-x", "Invalid JSON at line 1, column 2: invalid value"},
      {"1.", "Invalid JSON at line 1, column 3: invalid number"},
      {"1.e5", "Invalid JSON at line 1, column 3: invalid number"},
      {"1e", "Invalid JSON at line 1, column 3: invalid number"},
      {"1e+", "Invalid JSON at line 1, column 4: invalid number"},
      {"1e+x", "Invalid JSON at line 1, column 4: invalid number"},
      {"\"abc", "Invalid JSON at line 1, column 2: unterminated string"},
      {"[\"ab\\", "Invalid JSON at line 1, column 3: unterminated string"},
      {"\"a\tb\"", "Invalid JSON at line 1, column 3: control character in string"},
      {"\"\\x\"", "Invalid JSON at line 1, column 4: invalid escape"},
      {"\"\\u12", "Invalid JSON at line 1, column 4: truncated \\u escape"},
      {"\"\\u12G4\"", "Invalid JSON at line 1, column 7: invalid \\u escape"},
      {"\"\\uD83D\\uZZZZ\"", "Invalid JSON at line 1, column 11: invalid \\u escape"},
      {"\"\xC3\"", "Invalid JSON at line 1, column 4: string is not valid UTF-8"},
      {"[\"ok\",\n\"\xED\xA0\x80\"]", "Invalid JSON at line 2, column 6: string is not valid UTF-8"},
      {"{\"\xFF\":1}", "Invalid JSON at line 1, column 5: string is not valid UTF-8"},
      {"\"a\\u00e9\xC3\"", "Invalid JSON at line 1, column 11: string is not valid UTF-8"},
      {"1\r\n2", "Invalid JSON at line 2, column 1: unexpected characters after the JSON value"},
      {"\r\r[", "Invalid JSON at line 1, column 4: unexpected end of input"},
      {"[1]]", "Invalid JSON at line 1, column 4: unexpected characters after the JSON value"},
      {"\xEF\xBB", "Invalid JSON at line 1, column 1: invalid value"},
      {"[1,\n\n   @]", "Invalid JSON at line 3, column 4: invalid value"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseError(c.text), c.message) << c.text;
}

// The two-character escape is fine, while a raw tab byte inside a string is an error.
TEST(JsonParse, TabEscapeIsAccepted) { EXPECT_EQ(parsed("\"a\\tb\"").stringValue(), "a\tb"); }

TEST(JsonParse, NestingLimit) {
  const auto nested = [](int depth, std::string_view inner) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  // 513 open levels are the most allowed; the 514th bracket fails at its own column.
  EXPECT_TRUE(Json::parse(nested(513, "")).ok());
  EXPECT_EQ(parseError(nested(514, "")), "Invalid JSON at line 1, column 514: nesting too deep");
  // A scalar counts as a level too, so the 1 inside 513 brackets is level 514.
  EXPECT_EQ(parseError(nested(513, "1")), "Invalid JSON at line 1, column 514: nesting too deep");
  // Objects and arrays share one count: 512 brackets, the object and the inner array make 514.
  // With 511 brackets the total is 513, which passes.
  EXPECT_FALSE(Json::parse(nested(512, "{\"a\":[]}")).ok());
  EXPECT_TRUE(Json::parse(nested(511, "{\"a\":[]}")).ok());
  // Far deeper than the limit: still a clean message, no deep recursion.
  EXPECT_EQ(parseError(std::string(1'000'000, '[')), "Invalid JSON at line 1, column 514: nesting too deep");
  // A brace must be followed by a key, so this stops at the second byte, long before depth
  // matters.
  EXPECT_EQ(parseError(std::string(100'000, '{')), "Invalid JSON at line 1, column 2: expected a string key");
  std::string objects;
  for (int i = 0; i < 600; ++i) objects += "{\"a\":";
  // Each level is the five bytes {"a": so 513 levels take 2565 bytes and the next brace is at
  // column 2566.
  EXPECT_EQ(parseError(objects), "Invalid JSON at line 1, column 2566: nesting too deep");
}

TEST(JsonParse, TruncationsOfAValidDocumentFailCleanly) {
  const std::string text =
      "{\"sheets\":[{\"name\":\"Hoja1\",\"cells\":{\"A1\":{\"t\":\"n\",\"v\":12.5,\"f\":\"=SUMA(A1:A3)\",\"s\":0},"
      "\"B2\":{\"t\":\"s\",\"v\":\"\\u00f1and\\u00fa \\uD83D\\uDE00\",\"f\":null,\"s\":1}}}],\"ok\":true}";
  ASSERT_TRUE(Json::parse(text).ok());
  // The document is complete only at its last brace, so every shorter prefix must fail. The cuts
  // fall inside keys, numbers, literals, escapes and the surrogate pair.
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    EXPECT_FALSE(Json::parse(std::string_view(text).substr(0, cut)).ok()) << cut;
  }
}

TEST(JsonText, RoundTrip) {
  // The text is already in the writer's own form, such as 1e+100, 1e-07 and unescaped UTF-8, which
  // is why the output can be compared with it byte for byte.
  const std::string text =
      "{\"b\":[1,2.5,-0.001,1e+100,\"t\\\"x\\n\",null,true,{}],\"a\":{\"n\":\"\xC3\xB1\",\"e\":[]},\"z\":1e-07}";
  EXPECT_EQ(compact(parsed(text)), text);
  const std::string indented = parsed(text).dump(4);
  EXPECT_EQ(compact(parsed(indented)), text);
}

}  // namespace
}  // namespace brivane::core
