// The in-memory JSON value: construction, reading with fallbacks, changing in place.
#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brivane::core {
namespace {

// Keys come out in stored order, so comparing the lists checks positions as well as presence.
std::vector<std::string> keysOf(const Json& v) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : v.members()) keys.push_back(key);
  return keys;
}

TEST(Json, ConstructorsGiveTheirKinds) {
  EXPECT_EQ(Json().kind(), Json::Kind::Null);
  EXPECT_EQ(Json(true).kind(), Json::Kind::Bool);
  EXPECT_EQ(Json(3).kind(), Json::Kind::Number);
  EXPECT_EQ(Json(3LL).kind(), Json::Kind::Number);
  EXPECT_EQ(Json(std::size_t{3}).kind(), Json::Kind::Number);
  EXPECT_EQ(Json(2.5).kind(), Json::Kind::Number);
  EXPECT_EQ(Json("x").kind(), Json::Kind::String);
  EXPECT_EQ(Json(std::string_view("xy")).kind(), Json::Kind::String);
  EXPECT_EQ(Json(std::string("xyz")).kind(), Json::Kind::String);
  EXPECT_EQ(Json(std::vector<Json>{1, 2}).kind(), Json::Kind::Array);
  EXPECT_EQ(Json::array().kind(), Json::Kind::Array);
  EXPECT_EQ(Json::object().kind(), Json::Kind::Object);
  EXPECT_EQ(Json({{"a", 1}}).kind(), Json::Kind::Object);
  // Pins the numeric value of the enumerator, so reordering or inserting kinds before it fails
  // here.
  EXPECT_EQ(static_cast<int>(Json::Kind::Object), 5);
}

TEST(Json, LargeIntegersBecomeTheNearestDouble) {
  // 9007199254740993 is 2^53 + 1, halfway between two doubles. The tie goes to the even neighbour,
  // 2^53.
  EXPECT_EQ(Json(9007199254740993LL).asNumber(0), 9007199254740992.0);
}

TEST(Json, NumbersAreStoredUnchanged) {
  EXPECT_TRUE(std::isnan(Json(std::nan("")).asNumber(0)));
  EXPECT_EQ(Json(-std::numeric_limits<double>::infinity()).asNumber(0), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::signbit(Json(-0.0).asNumber(1)));
}

// Halves go away from zero, and values beyond the int range, infinities included, stop at its
// ends. 0.49999999999999994 must give 0: adding 0.5 and taking the floor would give 1, because
// that sum rounds up to 1.0. NaN and every kind other than Number give the fallback, here -7.
TEST(Json, AsIntRoundsHalfAwayAndClamps) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Json value;
    int expected;
  };
  const Case cases[] = {
      {Json(2.5), 3},           {Json(-2.5), -3},          {Json(1e10), 2147483647},
      {Json(-1e10), INT32_MIN}, {Json(-inf), INT32_MIN},   {Json(inf), 2147483647},
      {Json(2147483646.6), 2147483647}, {Json(0.49999999999999994), 0},
      {Json(std::nan("")), -7}, {Json("5"), -7},           {Json(), -7},
      {Json(true), -7},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.asInt(-7), c.expected) << c.value.dump(-1);
}

TEST(Json, ReadersGiveFallbacksForOtherKinds) {
  const Json text("hola");
  EXPECT_FALSE(text.asBool(false));
  EXPECT_TRUE(Json(1).asBool(true));  // a number never counts as a boolean
  EXPECT_EQ(text.asNumber(4.5), 4.5);
  EXPECT_EQ(text.asString("otro"), "hola");
  EXPECT_EQ(Json(3).asString("otro"), "otro");
  EXPECT_EQ(Json(3).stringValue(), "");
  EXPECT_TRUE(text.elements().empty());
  EXPECT_TRUE(text.members().empty());
  // Shared empties: the same object every time.
  EXPECT_EQ(&Json(1).stringValue(), &Json(true).stringValue());
  // The addresses match although the values differ in kind and are temporaries, so the reference a
  // miss returns does not point into the value that was asked.
  EXPECT_EQ(&Json(1).elements(), &Json().elements());
  EXPECT_EQ(&Json(1)["k"], &Json()["other"]);
}

// Size counts elements or members, not characters, so a text with letters in it still has size 0
// and is empty.
TEST(Json, SizeAndEmpty) {
  EXPECT_EQ(Json("text").size(), 0u);
  EXPECT_TRUE(Json("text").empty());
  EXPECT_TRUE(Json(0.0).empty());
  EXPECT_EQ(Json(std::vector<Json>{1, 2, 3}).size(), 3u);
  EXPECT_EQ(Json({{"a", 1}, {"b", 2}}).size(), 2u);
  EXPECT_TRUE(Json::object().empty());
}

// The third pair overwrites the value of "a" but does not move it behind "b".
TEST(Json, ObjectConstructorKeepsFirstPositionOfRepeatedKey) {
  const Json v{{"a", 1}, {"b", 2}, {"a", 3}};
  EXPECT_EQ(keysOf(v), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(v["a"].asNumber(0), 3);
  EXPECT_EQ(v["b"].asNumber(0), 2);
}

// The first pair holds two string literals. It must be taken as a key with its value, not as one
// text or a list of two.
TEST(Json, MembersFromTwoTexts) {
  const Json v{{"color", "FF0000"}, {"bold", true}};
  EXPECT_EQ(v["color"].stringValue(), "FF0000");
  EXPECT_TRUE(v["bold"].asBool(false));
}

TEST(Json, SetReplacesInPlaceOrAppends) {
  Json v = Json::object();
  v.set("x", 1);
  v.set("y", 2);
  Json& replaced = v.set("x", "nuevo");
  // The returned reference is the stored member itself, so a caller can go on changing it in
  // place.
  EXPECT_EQ(&replaced, v.find("x"));
  EXPECT_EQ(keysOf(v), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(v["x"].stringValue(), "nuevo");
  v.set("z", Json());
  EXPECT_EQ(keysOf(v), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(Json, SetTurnsOtherKindsIntoObjects) {
  // The old elements are dropped when the kind changes, which leaves "a" as the only member.
  Json v(std::vector<Json>{1, 2});
  v.set("a", true);
  ASSERT_EQ(v.kind(), Json::Kind::Object);
  EXPECT_EQ(keysOf(v), (std::vector<std::string>{"a"}));

  Json text("clave");
  text.set(text.stringValue(), 1);  // the key may come from the value being replaced
  EXPECT_EQ(keysOf(text), (std::vector<std::string>{"clave"}));
}

// Null becomes an array holding the new item. An object loses its members first, so the size after
// pushing 5 is 1, not 2.
TEST(Json, PushBackTurnsOtherKindsIntoArrays) {
  Json v;
  Json& first = v.pushBack(1);
  EXPECT_EQ(first.asNumber(0), 1);
  v.pushBack("b");
  ASSERT_EQ(v.kind(), Json::Kind::Array);
  EXPECT_EQ(v.size(), 2u);
  Json object{{"k", 1}};
  object.pushBack(5);
  EXPECT_EQ(object.kind(), Json::Kind::Array);
  EXPECT_EQ(object.size(), 1u);
}

TEST(Json, DirectListAccess) {
  // Asking for the mutable list already changes the kind: the text becomes an object and the
  // number an array before anything is added.
  Json v("x");
  v.objectMembers().emplace_back("k", 4);
  EXPECT_EQ(v["k"].asNumber(0), 4);
  Json w(3);
  w.arrayElements().push_back(Json("e"));
  EXPECT_EQ(w.at(0).stringValue(), "e");
}

TEST(Json, LookupMisses) {
  const Json text("s");
  EXPECT_EQ(text.find("a"), nullptr);
  EXPECT_EQ(text["a"].kind(), Json::Kind::Null);
  const Json object{{"a", 1}};
  EXPECT_EQ(object.find("b"), nullptr);
  EXPECT_EQ(object["b"].kind(), Json::Kind::Null);
  EXPECT_EQ(object.find("A"), nullptr);  // keys compare byte for byte
  const Json list(std::vector<Json>{1, 2});
  // Index 2 is one past the end of a two-element list. It reads as Null, as does any index into an
  // object, so callers need no bounds check before reading.
  EXPECT_EQ(list.at(2).kind(), Json::Kind::Null);
  EXPECT_EQ(object.at(0).kind(), Json::Kind::Null);
  EXPECT_EQ(object["a"]["deeper"]["still"].kind(), Json::Kind::Null);  // lookups chain
}

TEST(Json, CopiesAreDeepAndMovesLeaveNull) {
  Json original{{"list", std::vector<Json>{1, "dos"}}, {"name", "libro"}};
  Json copy = original;
  // Changing the copy must not show through in the original, so the two share no members that can
  // be written.
  copy.set("name", "otro");
  EXPECT_EQ(original["name"].stringValue(), "libro");
  EXPECT_EQ(copy["list"].at(1).stringValue(), "dos");

  Json moved = std::move(copy);
  // This class promises Null after a move, which is more than the valid but unspecified state
  // usual for standard library types.
  EXPECT_EQ(copy.kind(), Json::Kind::Null);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(moved["name"].stringValue(), "otro");
}

TEST(Json, AssignFromInsideOwnTree) {
  Json v{{"inner", Json{{"k", "valor largo de texto"}}}};
  // The source lies inside the tree being replaced. The assignment has to secure it before the old
  // tree is destroyed, or it would read freed memory. The move below has the same hazard.
  v = v["inner"];
  EXPECT_EQ(v["k"].stringValue(), "valor largo de texto");
  Json w{{"inner", std::vector<Json>{"a", "bb"}}};
  w = std::move(*w.find("inner"));
  EXPECT_EQ(w.at(1).stringValue(), "bb");
  Json self("ab");
  self = self;
  EXPECT_EQ(self.stringValue(), "ab");
}

// One truth for every flag and option of the model's Json: the text "0" is false like the number 0,
// and any array or object is true.
TEST(Json, Truthy) {
  // Only the exact text "0" and the empty text are false among strings, so "00" and "false" count
  // as true.
  for (const char* yes : {"true", "1", "-0.5", "1e300", "\"a\"", "\"00\"", "\"false\"", "[]", "{}", "[0]"}) {
    EXPECT_TRUE(Json::parse(yes).value().truthy()) << yes;
  }
  for (const char* no : {"null", "false", "0", "-0", "\"\"", "\"0\""}) {
    EXPECT_FALSE(Json::parse(no).value().truthy()) << no;
  }
  // NaN is built directly because JSON text has no spelling for it. It counts as false, like zero.
  EXPECT_FALSE(Json(std::nan("")).truthy());
  EXPECT_TRUE(Json(std::numeric_limits<double>::infinity()).truthy());
}

TEST(Json, FromStrings) {
  // An empty text stays an element of kind String; it is neither dropped nor turned into Null, so
  // positions match the input list.
  const Json v = Json::fromStrings({"A1:B2", "", "C3"});
  ASSERT_EQ(v.kind(), Json::Kind::Array);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v.at(0).stringValue(), "A1:B2");
  EXPECT_EQ(v.at(1).kind(), Json::Kind::String);
  EXPECT_EQ(Json::fromStrings({}).kind(), Json::Kind::Array);
}

TEST(Json, ShortAndLongTextsReadBack) {
  // The lengths run over 0, 1, 2 and 100. The one-byte texts include NUL and 0xFF, so the length
  // cannot come from a terminator and a byte with its high bit set must survive.
  for (const std::string& text : std::vector<std::string>{"", "n", std::string(1, '\0'), "\xff", "ab", std::string(100, 'q')}) {
    Json v(text);
    EXPECT_EQ(v.stringValue(), text);
    Json copy = v;
    EXPECT_EQ(copy.stringValue(), text);
  }
}

}  // namespace
}  // namespace brivane::core
