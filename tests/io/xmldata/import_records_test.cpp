/*
 * Exercises the part of the XML import that works on a parsed tree: turning one element into key
 * and value fields, agreeing on column headers across rows, and finding the repeated elements that
 * become rows. The flatten and lists helpers parse a text, run the functions under test and hand
 * back plain vectors, so an expectation checks order as well as content. Warnings collect in an
 * XmlImportWarnings owned by the caller, which lets a test run two conversions against the same
 * object and see whether a notice repeats.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "io/left_out_print.h"
#include "io/xmldata/import_document.h"
#include "io/xmldata/import_test_util.h"
#include "io/xmldata/record_lists.h"
#include "io/xmldata/records.h"

namespace brivane::io {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A parse error is recorded as a non-fatal failure and an empty node is returned, so callers can
// dereference the result without checking it.
std::unique_ptr<XmlNode> tree(std::string_view doc) {
  auto loaded = parseXmlDocument(doc);
  EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.message());
  return loaded.ok() ? std::move(loaded).value() : std::make_unique<XmlNode>();
}

// The empty prefix and depth 0 make keys relative to the root: an r element holding p gives the
// key "p", not "r/p".
Fields flatten(std::string_view doc, XmlImportWarnings& warnings) {
  const auto root = tree(doc);
  XmlRecord record;
  flattenXmlRecord(warnings, *root, "", record, 0);
  return record.fields();
}

// For documents that must flatten without loss: any warning or left-out record fails the calling
// test.
Fields flatten(std::string_view doc) {
  XmlImportWarnings warnings;
  Fields fields = flatten(doc, warnings);
  EXPECT_TRUE(warnings.flattening.empty());
  EXPECT_TRUE(warnings.leftOut.empty());
  return fields;
}

const std::string kRepeatWarning =
    "El elemento <v> se repite más de 100 veces dentro de una fila: se han omitido las repeticiones sobrantes";
const std::string kDepthWarning = "Anidamiento de más de 8 niveles: las ramas más profundas se han omitido";
const std::string kNoListWarning =
    "El XML no contiene ninguna lista de elementos repetidos: se ha volcado como una única fila";

TEST(XmlFlatten, KeysFollowTheTreeInDocumentOrder) {
  EXPECT_EQ(flatten("<item id=\"7\"><title lang=\"es\">Hola</title><author><first>A</first><last>B</last></author></item>"),
            (Fields{{"@id", "7"}, {"title/@lang", "es"}, {"title", "Hola"}, {"author/first", "A"}, {"author/last", "B"}}));
  // Repeated names are numbered from 1 and grouped where the first one stood, so x comes after
  // both tel fields although it sits between them in the text.
  EXPECT_EQ(flatten("<p><tel>1</tel><x/><tel>2</tel></p>"), (Fields{{"tel[1]", "1"}, {"tel[2]", "2"}, {"x", ""}}));
  // A name that occurs once gets no index, and an empty element still yields a field, with an
  // empty value.
  EXPECT_EQ(flatten("<p><tel/></p>"), (Fields{{"tel", ""}}));
  // Text around a child is joined and trimmed at its outer ends only: "Hola " plus " amigo " keeps
  // two spaces in the middle. The element's own text comes before the child's field.
  EXPECT_EQ(flatten("<r><p>Hola <b>mundo</b> amigo </p></r>"), (Fields{{"p", "Hola  amigo"}, {"p/b", "mundo"}}));
  // A root without attributes or children has no relative name for its text, so the text goes
  // under the key "#texto".
  EXPECT_EQ(flatten("<r>  texto  </r>"), (Fields{{"#texto", "texto"}}));
  // Namespace declarations are no fields and make no element compound; prefixes are dropped.
  EXPECT_EQ(flatten("<r xmlns=\"u\" xmlns:p=\"v\"><p:a xmlns:q=\"w\">1</p:a><a2 p:at=\"2\"/></r>"),
            (Fields{{"a", "1"}, {"a2/@at", "2"}}));
}

TEST(XmlFlatten, RepetitionAndDepthLimitsWarnOnce) {
  std::string many = "<r>";
  for (int i = 1; i <= 101; ++i) many += "<v>" + std::to_string(i) + "</v>";
  many += "</r>";
  XmlImportWarnings warnings;
  const Fields fields = flatten(many, warnings);
  ASSERT_EQ(fields.size(), 100u);
  EXPECT_EQ(fields.front(), (std::pair<std::string, std::string>{"v[1]", "1"}));
  EXPECT_EQ(fields.back(), (std::pair<std::string, std::string>{"v[100]", "100"}));
  // Same warnings object a second time: the checks below still expect one text and one record, not
  // two.
  flatten(many, warnings);
  EXPECT_EQ(warnings.flattening, std::vector<std::string>{kRepeatWarning});
  EXPECT_EQ(warnings.leftOut, std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::Repeats, {})});

  // Compound levels 1 to 8 are kept; the compound element on level 9 is dropped, a simple one kept.
  std::string deep = "<r>";
  for (int level = 1; level <= 8; ++level) deep += "<l" + std::to_string(level) + ">";
  // Both s and c9 are children of l8. The dropped c9 leaves no field at all, not even for its
  // attribute a.
  deep += "<s>simple</s><c9 a=\"1\"><x>no</x></c9>";
  for (int level = 8; level >= 1; --level) deep += "</l" + std::to_string(level) + ">";
  deep += "</r>";
  XmlImportWarnings depthWarnings;
  EXPECT_EQ(flatten(deep, depthWarnings), (Fields{{"l1/l2/l3/l4/l5/l6/l7/l8/s", "simple"}}));
  EXPECT_EQ(depthWarnings.flattening, std::vector<std::string>{kDepthWarning});
  EXPECT_EQ(depthWarnings.leftOut, std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::DeepBranches, {})});
}

// A child that is single in one row and repeated in another would otherwise end up under two
// headers, "x" and "x[1]", in the same table.
TEST(XmlFlatten, ColumnHeadersJoinSingleAndRepeatedChildren) {
  XmlRecord one;
  one.set("x", "a");
  XmlRecord two;
  two.set("x[1]", "b");
  two.set("x[2]", "c");
  std::vector<XmlRecord> rows{one, two};
  applyColumnHeaders(rows, "r");
  EXPECT_EQ(rows[0].fields(), (Fields{{"x[1]", "a"}}));
  EXPECT_EQ(rows[1].fields(), (Fields{{"x[1]", "b"}, {"x[2]", "c"}}));

  // Bare text takes the name of its list as header, unless a column of that name already exists;
  // then the map stays empty and the two columns stay apart.
  EXPECT_EQ(xmlColumnHeaders({"#texto"}, "v"), (Fields{{"#texto", "v"}}));
  EXPECT_TRUE(xmlColumnHeaders({"#texto", "v"}, "v").empty());
  // The result maps old keys to new ones and lists just the keys that change: "a/b" moves to
  // "a[1]/b" because that indexed key is present.
  EXPECT_EQ(xmlColumnHeaders({"a/b", "a[1]/b", "a[2]/b"}, "r"), (Fields{{"a/b", "a[1]/b"}}));
  // Only an index of exactly 1 is removed; "[10]" starts with the same digit but stays.
  EXPECT_EQ(stripFirstIndex("a[1]/b[1]/c[10]"), "a/b/c[10]");
}

// Keys are added in order, so key kN sits at index N. Setting an existing key again must replace
// its value in place: the size stays 40 and indexes 3 and 30 show the new values.
TEST(XmlFlatten, RecordKeepsKeysUniqueWhereTheyFirstStood) {
  XmlRecord record;
  for (int i = 0; i < 40; ++i) record.set("k" + std::to_string(i), "v");
  record.set("k3", "nuevo");
  record.set("k30", "otro");
  ASSERT_EQ(record.size(), 40u);
  EXPECT_EQ(record.fields()[3].second, "nuevo");
  EXPECT_EQ(record.fields()[30].second, "otro");
  EXPECT_EQ(*record.find("k30"), "otro");
  EXPECT_EQ(record.find("k40"), nullptr);
}

struct ListSummary {
  std::string name;
  std::vector<std::string> paths;
  std::vector<Fields> rows;
};

// Runs detection and conversion in sequence with the same warnings object, as one import would,
// and joins each path with slashes, for example "r/a/i".
std::vector<ListSummary> lists(std::string_view doc, XmlImportWarnings& warnings) {
  const auto root = tree(doc);
  std::vector<ListSummary> out;
  for (const XmlRecordList& list : collectElementPaths(warnings, *root)) {
    ListSummary summary{list.name, {}, {}};
    for (const auto& path : list.paths) {
      std::string text;
      for (const std::string& name : path) text += (text.empty() ? "" : "/") + name;
      summary.paths.push_back(text);
    }
    for (const XmlRecord& row : convertXmlRecords(warnings, list)) summary.rows.push_back(row.fields());
    out.push_back(std::move(summary));
  }
  return out;
}

// The repeated pedido elements make no table of their own; their fields are copied in front of
// those of each linea. The third pedido has no linea, so it gives no row and "Sin" appears
// nowhere: 2 + 2 + 0 = 4 rows.
TEST(XmlLists, InnermostListsCarryTheFieldsOfTheirEnclosingElements) {
  XmlImportWarnings warnings;
  const auto found = lists(
      "<pedidos><pedido id=\"1\"><cliente>Ana</cliente><linea><art>x</art></linea><linea><art>y</art></linea></pedido>"
      "<pedido id=\"2\"><cliente>Luis</cliente><linea><art>z</art></linea><linea><art>w</art></linea></pedido>"
      "<pedido id=\"3\"><cliente>Sin</cliente></pedido></pedidos>",
      warnings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "linea");
  EXPECT_EQ(found[0].paths, std::vector<std::string>{"pedidos/pedido/linea"});
  ASSERT_EQ(found[0].rows.size(), 4u);
  EXPECT_EQ(found[0].rows[0], (Fields{{"pedido/@id", "1"}, {"pedido/cliente", "Ana"}, {"art", "x"}}));
  EXPECT_EQ(found[0].rows[3], (Fields{{"pedido/@id", "2"}, {"pedido/cliente", "Luis"}, {"art", "w"}}));
  EXPECT_TRUE(warnings.structure.empty());
}

TEST(XmlLists, DetectionCases) {
  // The expected names cover all lists found, while the paths and the row describe the first list
  // alone.
  struct Case {
    std::string doc;
    std::vector<std::string> names;
    std::vector<std::string> firstPaths;
    Fields firstRow;
    bool structureWarning;
  };
  // In order: plain values take the element name as key; a document without repetition becomes one
  // row of the root and sets the structure warning; a list is found below single wrappers; l
  // elements inside a lone ls stay indexed columns of o; and i lists under both a and b merge into
  // one list with two paths.
  const Case cases[] = {
      {"<r><v>1</v><v>2</v><v>3</v></r>", {"v"}, {"r/v"}, {{"v", "1"}}, false},
      {"<r><head>h</head><body>b</body></r>", {"r"}, {"r"}, {{"head", "h"}, {"body", "b"}}, true},
      {"<r a=\"1\"><w b=\"2\"><i><x>1</x></i><i><x>2</x></i></w></r>", {"i"}, {"r/w/i"}, {{"@a", "1"}, {"x", "1"}},
       false},
      {"<r><o><ls><l><q>1</q></l><l><q>2</q></l></ls></o><o><ls><l><q>3</q></l><l><q>4</q></l></ls></o></r>",
       {"o"},
       {"r/o"},
       {{"ls/l[1]/q", "1"}, {"ls/l[2]/q", "2"}},
       false},
      {"<r><a><i k=\"1\"/><i k=\"2\"/></a><a><i k=\"3\"/><i k=\"4\"/></a><b><i k=\"5\"/><i k=\"6\"/></b>"
       "<b><i k=\"7\"/><i k=\"8\"/></b></r>",
       {"i"},
       {"r/a/i", "r/b/i"},
       {{"a/@k", ""}, {"@k", "1"}},  // placeholder, checked below
       false},
  };
  for (const Case& c : cases) {
    XmlImportWarnings warnings;
    const auto found = lists(c.doc, warnings);
    std::vector<std::string> names;
    for (const ListSummary& list : found) names.push_back(list.name);
    EXPECT_EQ(names, c.names) << c.doc;
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].paths, c.firstPaths) << c.doc;
    // This picks out the merged-list case, whose firstRow is not compared. Its 2 + 2 + 2 + 2
    // elements give 8 rows, those under a first.
    if (c.names == std::vector<std::string>{"i"} && c.firstPaths.size() == 2) {
      ASSERT_EQ(found[0].rows.size(), 8u);
      EXPECT_EQ(found[0].rows[0], (Fields{{"@k", "1"}}));
      EXPECT_EQ(found[0].rows[7], (Fields{{"@k", "8"}}));
    } else {
      ASSERT_FALSE(found[0].rows.empty());
      EXPECT_EQ(found[0].rows[0], c.firstRow) << c.doc;
    }
    // The left side is true only when the structure warnings are exactly the one no-list notice,
    // so a false in the table also rejects that notice.
    EXPECT_EQ(warnings.structure == std::vector<std::string>{kNoListWarning}, c.structureWarning) << c.doc;
  }
}

// Eleven single elements, w0 to w10, are nested in each other. With no repetition the search for a
// record goes down the chain and stops at w8, counting the root as level 0.
TEST(XmlLists, WrapperChainsStopAtTheDepthLimit) {
  std::string doc;
  for (int level = 0; level <= 10; ++level) doc += "<w" + std::to_string(level) + " a=\"" + std::to_string(level) + "\">";
  for (int level = 10; level >= 0; --level) doc += "</w" + std::to_string(level) + ">";
  XmlImportWarnings warnings;
  const auto found = lists(doc, warnings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "w8");
  EXPECT_EQ(found[0].paths[0], "w0/w1/w2/w3/w4/w5/w6/w7/w8");
  EXPECT_EQ(warnings.structure, std::vector<std::string>{kNoListWarning});
  ASSERT_EQ(found[0].rows.size(), 1u);
  // Every wrapper's @a lands on one key; the record's own attribute replaces it last.
  EXPECT_EQ(found[0].rows[0].front(), (std::pair<std::string, std::string>{"@a", "8"}));
}

TEST(XmlLists, ListsNestedDeeperThanTheLimitAreFlattenedWhole) {
  // Lists nested in lists: from depth 9 on they are not separated any more.
  std::string level = "<i><z>1</z></i><i><z>2</z></i>";
  // Each pass wraps the text so far in an element and writes it twice, so every level is itself a
  // list. The loop counts down, which leaves n10 innermost and n1 directly under r; the list
  // reported is n9, at depth 9.
  for (int depth = 10; depth >= 1; --depth) {
    const std::string name = "n" + std::to_string(depth);
    level = "<" + name + ">" + level + "</" + name + "><" + name + ">" + level + "</" + name + ">";
  }
  XmlImportWarnings warnings;
  const auto found = lists("<r>" + level + "</r>", warnings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "n9");
}

}  // namespace
}  // namespace brivane::io
