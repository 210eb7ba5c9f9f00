// Page headers and footers: the built-in texts with their codes expanded for one page.
#include <string>

#include "layout/print_model.h"
#include "model/date_serial.h"

namespace brivane::layout {
namespace {

std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

// One pass over the text, and inserted values are not scanned again, so an ampersand in a sheet
// name stays as it is. On page 2 of 5, "&P/&N" gives "2/5", while "&&P" gives "&P".
std::string expandHeaderFooter(std::string_view text, const HeaderFooterContext& context) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An ampersand at the very end has no code after it and is printed literally.
    if (text[i] != '&' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char code = text[++i];
    switch (code) {
      case '&':
        out += '&';
        break;
      case 'A':
      case 'a':
        out += context.sheetName;
        break;
      case 'D':
      case 'd': {
        const core::DateTimeParts date = core::dateTimeFromSerial(context.date);
        // Day first, padded to two digits: 5 March 2024 prints as 05/03/2024.
        out += twoDigits(date.day) + "/" + twoDigits(date.month) + "/" + std::to_string(date.year);
        break;
      }
      case 'N':
      case 'n':
        out += std::to_string(context.pageCount);
        break;
      case 'P':
      case 'p':
        out += std::to_string(context.pageNumber);
        break;
      default:
        // Unknown codes are kept with their ampersand, so "&X" prints unchanged.
        out += '&';
        out += code;
    }
  }
  return out;
}

std::string headerFooterForPage(int code, const HeaderFooterContext& context) {
  return expandHeaderFooter(defaultHeaderFooterText(code), context);
}

}  // namespace brivane::layout
