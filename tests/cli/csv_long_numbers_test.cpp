// Numbers of more than 15 significant digits in CSV files passed through as a user does (.csv to .csv,
// and through .xlsx): a number keeps 15 digits, so such a field stays the text it was and comes back as
// it came, in either convention and in every form of a number; those of 15 digits are still numbers.
// Python says which is which: it counts the significant digits and gives the value (float) of a number.
#include <gtest/gtest.h>

#include <algorithm>

#include "csv_fields.h"

namespace brivane::cli::testing {
namespace {

class CliCsvLongNumbers : public CsvFieldsTest {
 protected:
  void SetUp() override {
    CsvFieldsTest::SetUp();
    // For each field in row order: its significant digits (the exponent aside, leading zeros not
    // counted) and, for a plain number of the file's convention, its value.
    writeBytes(dir / "cifras.py",
               "import csv, json, re, sys\n"
               "d = sys.argv[2]\n"
               "out = []\n"
               "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
               "    for row in csv.reader(f, delimiter=d):\n"
               "        for field in row:\n"
               "            mantissa = re.split('[eE]', field)[0]\n"
               "            significant = len(re.sub(r'\\D', '', mantissa).lstrip('0'))\n"
               "            plain = field if d == ',' else field.replace('.', '').replace(',', '.')\n"
               "            try:\n"
               "                number = float(plain)\n"
               "            except ValueError:\n"
               "                number = None\n"
               "            out.append({'field': field, 'significant': significant, 'number': number})\n"
               "print(json.dumps(out))\n");
  }

  // The cells of in.csv are the texts and numbers Python says, read from the file as the program opens it.
  void expectTyped(char delimiter, std::size_t columns) {
    convert("in.csv", "in.json");
    const core::Json cells = parseJson(readBytes(dir / "in.json"))["sheets"].at(0)["cells"];
    const core::Json fields = pythonOutput("cifras.py", "in.csv", delimiter);
    ASSERT_GT(fields.size(), 0u);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const core::Json& field = fields.at(i);
      const std::string text = field["field"].asString("?");
      const std::string address = std::string(1, static_cast<char>('A' + i % columns)) + std::to_string(i / columns + 1);
      const core::Json& cell = cells[address];
      if (field["significant"].asNumber(0) > 15) {
        EXPECT_EQ(cell["t"].asString("none"), "s") << address << " " << text;
        EXPECT_EQ(cell["v"].asString(""), text) << address;
      } else {
        ASSERT_EQ(field["number"].kind(), core::Json::Kind::Number) << text;
        EXPECT_EQ(cell["t"].asString("none"), "n") << address << " " << text;
        EXPECT_EQ(cell["v"].asNumber(-1), field["number"].asNumber(-2)) << address << " " << text;
      }
    }
  }
};

// Long decimals of the fault reports and long numbers in each form a number is read in (thousands,
// exponent, percentage, brackets, an amount, trailing zeros), column A, beside numbers of 15 digits
// and fewer, column B. A `;` file writes them back as they came; a `,` file's numbers come back with
// the decimal comma the writer uses.
TEST_F(CliCsvLongNumbers, LongNumbersComeBackAsTheyCame) {
  const struct {
    char delimiter;
    const char* text;
  } files[] = {
      {';',
       "3,141592653589793;3,14159265358979\n"
       "12345678901234,56;1234567890123,45\n"
       "0,30000000000000004;0,300000000000004\n"
       "9999999999999999;999999999999999\n"
       "12.345.678.901.234,56;-12345678901,2345\n"
       "1,2345678901234567E+05;-0,5\n"
       "12,34567890123456%;0,1\n"
       "(12.345.678.901.234,56);42\n"
       "$ 12.345.678.901.234,56;7,25\n"
       "1,500000000000000000;100\n"
       "0,0000000000000000012345678901234567;0,3\n"},
      {',',
       "3.141592653589793,3.14159265358979\n"
       "12345678901234.56,1234567890123.45\n"
       "0.30000000000000004,0.300000000000004\n"
       "9999999999999999,999999999999999\n"
       "-0.30000000000000004,-12345678901.2345\n"
       "1.2345678901234567E+05,-0.5\n"
       "12.34567890123456%,0.1\n"
       "(12345678901234.56),42\n"
       "$ 12345678901234.56,7.25\n"
       "1.500000000000000000,100\n"
       "0.0000000000000000012345678901234567,0.3\n"},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(std::string(1, file.delimiter));
    writeBytes(dir / "in.csv", file.text);
    expectTyped(file.delimiter, 2);
    Rows expected = rowsOf("in.csv", file.delimiter);
    for (auto& row : expected) std::replace(row[1].begin(), row[1].end(), '.', ',');
    expectFieldsKept(file.delimiter, &expected);
  }
}

// Numbers at the ends of the double's range, the largest of either sign among them, through .csv and
// back: each field is a number to Python (its float() of the field with a decimal point), equal to the
// number the workbook held, and the program reads it back as that number.
TEST_F(CliCsvLongNumbers, NumbersAtTheEndsOfTheRangeComeBack) {
  writeBytes(dir / "in.json",
             "{\"version\":1,\"sheets\":[{\"id\":\"s1\",\"name\":\"Hoja1\",\"cells\":{"
             "\"A1\":{\"t\":\"n\",\"v\":1.7976931348623157e308},\"A2\":{\"t\":\"n\",\"v\":-1.7976931348623157e308},"
             "\"A3\":{\"t\":\"n\",\"v\":1.7976931348623151e308},\"A4\":{\"t\":\"n\",\"v\":-1.7976931348623153e308},"
             "\"A5\":{\"t\":\"n\",\"v\":1e308},\"A6\":{\"t\":\"n\",\"v\":-1e308},"
             "\"A7\":{\"t\":\"n\",\"v\":5e-324},\"A8\":{\"t\":\"n\",\"v\":-1.5e-323}}}]}");
  convert("in.json", "out.csv");
  convert("out.csv", "back.json");
  const std::string report = runPython(dir.path(),
                                       "import csv, json\n"
                                       "sent = json.load(open('in.json'))['sheets'][0]['cells']\n"
                                       "back = json.load(open('back.json'))['sheets'][0]['cells']\n"
                                       "rows = list(csv.reader(open('out.csv', newline='', encoding='utf-8-sig'), delimiter=';'))\n"
                                       "for i, (field,) in enumerate(rows):\n"
                                       "    a = 'A%d' % (i + 1)\n"
                                       "    number = float(field.replace(',', '.'))\n"
                                       "    same = number == sent[a]['v'] and back[a]['t'] == 'n' and back[a]['v'] == number\n"
                                       "    print(a, field, 'equal' if same else 'differs: %r' % back[a])\n");
  EXPECT_EQ(report,
            "A1 1,7976931348623157E+308 equal\n"
            "A2 -1,7976931348623157E+308 equal\n"
            "A3 1,7976931348623151E+308 equal\n"
            "A4 -1,7976931348623153E+308 equal\n"
            "A5 1E+308 equal\n"
            "A6 -1E+308 equal\n"
            "A7 5E-324 equal\n"
            "A8 -1,5E-323 equal\n");
}

}  // namespace
}  // namespace brivane::cli::testing
