#include "core/held_text.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace brivane::core {
namespace {

// A lent text is read where it lies, through every copy and move; a text of its own goes with the copy
// or move, short ones (kept inside the string object) included.
TEST(HeldText, LentTextsStayWhereTheyLieOwnTextsTravel) {
  const std::string stored(100000, 'x');
  HeldText lent = HeldText::lent(stored);
  const HeldText copy = lent;
  HeldText moved = std::move(lent);
  for (const HeldText* held : {&copy, static_cast<const HeldText*>(&moved)}) {
    EXPECT_TRUE(held->isLent());
    EXPECT_EQ(held->view().data(), stored.data());
    EXPECT_EQ(held->size(), stored.size());
  }

  for (const std::string& text : {std::string("corto"), std::string(5000, 'y')}) {
    HeldText own(text);
    const HeldText copy = own;
    std::vector<HeldText> held;
    for (int i = 0; i < 20; ++i) held.push_back(i == 0 ? std::move(own) : copy);  // moved as the vector grows
    for (const HeldText& each : held) {
      EXPECT_FALSE(each.isLent());
      EXPECT_EQ(each, text);
      EXPECT_NE(each.view().data(), text.data());
    }
  }
  EXPECT_TRUE(HeldText().empty());
  EXPECT_EQ(HeldText("a"), HeldText::lent("a"));
}

}  // namespace
}  // namespace brivane::core
