// Font family resolution: candidate lists and answers for injected sets of installed families.
#include "layout/font_resolver.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brivane::layout {
namespace {

using Names = std::vector<std::string>;

// One request with both results expected for it: the full candidate list, which does not depend on
// the machine, and the family chosen when that list meets the three installed ones.
struct ResolveCase {
  const char* request;
  Names candidates;
  const char* answer;
};

TEST(FontResolver, CandidatesAndAnswersOnAMachineWithThreeFamilies) {
  const ResolveCase cases[] = {
      {"Calibri", {"Calibri", "Carlito", "Aptos", "Segoe UI", "sans-serif"}, "Segoe UI"},
      {" times new roman ", {"Times New Roman", "Tinos", "Liberation Serif", "Cambria", "Georgia", "serif"}, "Segoe UI"},
      {"courier new", {"Courier New", "Cousine", "Liberation Mono", "Consolas", "monospace"}, "Courier New"},
      {"", {"Aptos", "Calibri", "Segoe UI", "sans-serif"}, "Segoe UI"},
      {"Arial", {"Arial", "Arimo", "Aptos", "Calibri", "Segoe UI", "sans-serif"}, "Arial"},
      {"My Font", {"My Font", "Aptos", "Calibri", "Segoe UI", "sans-serif"}, "Segoe UI"},
      {"Dancing Script", {"Dancing Script", "Segoe Script", "Brush Script MT", "cursive"}, "Segoe UI"},
      // The look-alike of Consolas comes before the metric twin; Consolas itself is not repeated.
      {"Consolas", {"Consolas", "Inconsolata", "Liberation Mono", "Courier New", "monospace"}, "Courier New"},
      {"Symbol", {"Symbol", "Aptos", "Calibri", "Segoe UI", "sans-serif"}, "Segoe UI"},
      {"Georgia", {"Georgia", "Gelasio", "Cambria", "Times New Roman", "serif"}, "Segoe UI"},
  };
  // The default is itself an installed family here, so "Segoe UI" is reached in two ways. For
  // Calibri it is the first installed name in the list, after Calibri, Carlito and Aptos fail; for
  // Georgia no name in the list is installed and the default steps in.
  FontResolver resolver({"Segoe UI", "Arial", "Courier New"}, "Segoe UI");
  for (const ResolveCase& c : cases) {
    EXPECT_EQ(familyCandidates(c.request, "Aptos"), c.candidates) << '"' << c.request << '"';
    EXPECT_EQ(resolver.resolve(c.request), c.answer) << '"' << c.request << '"';
  }
}

TEST(FontResolver, AnswersForOtherInstalledSets) {
  struct Case {
    Names installed;
    const char* request;
    const char* answer;
  };
  // "Default" is in none of the installed sets, so as an answer it means that no candidate was
  // found. "times" and "COURIER" act as other names for catalogue families, but "Times Roman" does
  // not: it gets the sans-serif fallbacks, of which none is installed. Arial fails in the same
  // way, since serif and monospaced families are not tried for it.
  const Case cases[] = {
      // The look-alike is tried before the category's fallbacks.
      {{"Carlito"}, "Calibri", "Carlito"},
      // "serif" is no catalogue family: it gets the sans-serif fallbacks, and the keyword itself is never an
      // answer even when a family of that name is installed.
      {{"serif", "Segoe UI"}, "serif", "Segoe UI"},
      {{"sans-serif"}, "sans-serif", "Default"},
      // Keywords are exact: a capitalised one is a family name like any other.
      {{"sans-serif"}, "Sans-Serif", "Sans-Serif"},
      // Answers take the catalogue's spelling, or the request's, never the installed one.
      {{"segoe ui"}, "SEGOE UI", "Segoe UI"},
      {{"MY FONT"}, "\tMy Font ", "My Font"},
      {{"Liberation Serif", "Liberation Mono"}, "Times New Roman", "Liberation Serif"},
      {{"Liberation Serif", "Liberation Mono"}, "times", "Liberation Serif"},
      {{"Liberation Serif", "Liberation Mono"}, "Courier New", "Liberation Mono"},
      {{"Liberation Serif", "Liberation Mono"}, "COURIER", "Liberation Mono"},
      {{"Liberation Serif", "Liberation Mono"}, "Consolas", "Liberation Mono"},
      {{"Liberation Serif", "Liberation Mono"}, "Times Roman", "Default"},
      {{"Liberation Serif", "Liberation Mono"}, "Arial", "Default"},
      {{}, "Arial", "Default"},
      {{}, "", "Default"},
  };
  for (const Case& c : cases) {
    // The installed set is fixed when a resolver is built, so each case needs its own.
    FontResolver resolver(c.installed, "Default");
    EXPECT_EQ(resolver.resolve(c.request), c.answer) << '"' << c.request << '"';
  }
}

TEST(FontResolver, RequestsDifferingBySpacesResolveAlikeAndAnswersStay) {
  FontResolver resolver({"Arial", "Carlito"}, "Default");
  // The bytes C2 A0 and E3 80 80 are the UTF-8 forms of the no-break space U+00A0 and the
  // ideographic space U+3000. The literal is split before "Arial" because the "A" would otherwise
  // be read as part of the hex escape.
  for (const char* request : {"Arial", " Arial", "Arial ", "\xC2\xA0" "Arial\xE3\x80\x80", "arial"}) {
    EXPECT_EQ(resolver.resolve(request), "Arial") << request;
    EXPECT_EQ(resolver.resolve(request), "Arial") << request;  // the cached answer
  }
  // A name not asked before must still be resolved by itself after other answers were cached.
  EXPECT_EQ(resolver.resolve("calibri"), "Carlito");
}

TEST(FontResolver, FindTrimsUnicodeSpacesAndIgnoresCase) {
  const FontCatalogEntry* calibri = FontResolver::find("\xC2\xA0" "cALIBRI\xE3\x80\x80");
  // The lookup returns null for a name it does not know, so the test has to stop here rather than
  // read through the pointer.
  ASSERT_NE(calibri, nullptr);
  EXPECT_EQ(calibri->name, "Calibri");
  EXPECT_EQ(calibri->category, FontCategory::SansSerif);
  EXPECT_FALSE(calibri->web);
  EXPECT_EQ(calibri->substitute, "Carlito");

  const FontCatalogEntry* carlito = FontResolver::find("carlito");
  ASSERT_NE(carlito, nullptr);
  EXPECT_TRUE(carlito->web);
  EXPECT_EQ(carlito->substitute, "");

  // Unknown names, the empty name and the generic keywords are not catalogue entries; a caller
  // must be ready for null in all three cases.
  EXPECT_EQ(FontResolver::find("My Font"), nullptr);
  EXPECT_EQ(FontResolver::find(""), nullptr);
  EXPECT_EQ(FontResolver::find("serif"), nullptr);
}

TEST(FontResolver, CatalogueHoldsEveryFamilyOnceWithItsCategory) {
  const FontCatalog& catalog = fontCatalog();
  ASSERT_EQ(catalog.entries.size(), 442u);
  // As many index keys as entries means that no two families share a key; a repeated name would
  // leave the index smaller.
  EXPECT_EQ(catalog.index.size(), 442u);

  // Families per (web, category) and look-alikes, as the tables list them.
  int counts[2][6] = {};
  int substitutes = 0;
  for (const FontCatalogEntry& entry : catalog.entries) {
    // The category's numeric value is used as a column, so the values must stay within 0 to 5; a
    // seventh category needs wider arrays here and below.
    ++counts[entry.web ? 1 : 0][static_cast<int>(entry.category)];
    if (!entry.substitute.empty()) {
      ++substitutes;
      EXPECT_FALSE(entry.web) << entry.name;
      EXPECT_NE(FontResolver::find(entry.substitute), nullptr) << entry.substitute;  // every look-alike is catalogued
    }
    const FontCatalogEntry* found = FontResolver::find(entry.name);
    ASSERT_NE(found, nullptr) << entry.name;
    // The addresses are compared, not the names: if a family were listed twice, one of the two
    // entries would find the other and fail.
    EXPECT_EQ(found, &entry);
  }
  // The first row holds the families not marked web, 107 in all, and the second the web ones, 335;
  // together they make the 442 entries checked above. Adding a family means changing both this
  // table and that total.
  const int expected[2][6] = {{30, 24, 10, 18, 19, 6}, {62, 56, 26, 72, 119, 0}};
  for (int web = 0; web < 2; ++web) {
    for (int category = 0; category < 6; ++category) {
      EXPECT_EQ(counts[web][category], expected[web][category]) << "web " << web << " category " << category;
    }
  }
  EXPECT_EQ(substitutes, 38);

  struct Spot {
    const char* name;
    FontCategory category;
    const char* substitute;
  };
  // Totals stay the same when two families trade categories, so a few entries are also checked by
  // name.
  for (const Spot& spot : {Spot{"Broadway", FontCategory::Display, "Limelight"},
                           Spot{"Menlo", FontCategory::Monospace, "Noto Sans Mono"},
                           Spot{"Wingdings 3", FontCategory::Symbol, ""},
                           Spot{"Slabo 27px", FontCategory::Serif, ""},
                           Spot{"WindSong", FontCategory::Handwriting, ""},
                           Spot{"Codystar", FontCategory::Display, ""}}) {
    const FontCatalogEntry* entry = FontResolver::find(spot.name);
    ASSERT_NE(entry, nullptr) << spot.name;
    EXPECT_EQ(entry->category, spot.category) << spot.name;
    EXPECT_EQ(entry->substitute, spot.substitute) << spot.name;
  }
}

TEST(FontResolver, HostileRequestsAnswerTheDefault) {
  FontResolver resolver({"Arial"}, "Default");
  const std::string longName(10000, 'x');
  EXPECT_EQ(familyCandidates(longName, "Aptos").front(), longName);
  // The length 6 is given because the text holds a zero byte; without it the string would end
  // after "Ar".
  for (const std::string& request : {longName, std::string("\xFF\xFE broken"), std::string("Ar\0ial", 6)}) {
    EXPECT_EQ(resolver.resolve(request), "Default");
  }
  // Each name is new, so this also drives the answer cache through thousands of distinct requests;
  // the answer must not change however many came before.
  for (int i = 0; i < 5000; ++i) EXPECT_EQ(resolver.resolve("Family " + std::to_string(i)), "Default");
}

}  // namespace
}  // namespace brivane::layout
