// Date serials from calendar parts and back, and the two ISO 8601 readers: the lenient one of the
// XLSX reader and the strict one that types imported values.
#include "io/common/iso_datetime.h"

#include <cmath>
#include <cstdio>

namespace brivane::io {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

using Wide = __int128;

// n / d (d > 0, |n| below 2^74) rounded once to the nearest double, ties to even: the quotient scaled
// to 53 bits, rounded by its remainder, scaled back.
double roundedQuotient(Wide n, Wide d) {
  if (n == 0) return 0;
  if (n < 0) return -roundedQuotient(-n, d);
  const auto bits = [](Wide x) {
    int count = 0;
    for (; x != 0; x >>= 1) ++count;
    return count;
  };
  constexpr Wide kLow = Wide{1} << 52;
  int shift = 53 - (bits(n) - bits(d));  // 2^shift * n / d within a factor 2 of 2^52
  Wide quotient = 0;
  Wide remainder = 0;
  Wide divisor = d;
  for (;;) {
    const Wide scaled = shift >= 0 ? n << shift : n;
    divisor = shift >= 0 ? d : d << -shift;
    quotient = scaled / divisor;
    remainder = scaled % divisor;
    if (quotient >= 2 * kLow) {
      --shift;
    } else if (quotient < kLow) {
      ++shift;
    } else {
      break;
    }
  }
  if (2 * remainder > divisor || (2 * remainder == divisor && (quotient & 1) != 0)) ++quotient;
  return std::ldexp(static_cast<double>(quotient), -shift);
}

std::int64_t secondsSinceEpoch(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                               std::int32_t minute, std::int32_t second) {
  return core::daysFromCivil(year, month, day) * kSecondsPerDay + std::int64_t{hour} * 3600 +
         std::int64_t{minute} * 60 + second;
}

bool validDate(std::int32_t year, std::int32_t month, std::int32_t day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= core::daysInMonth(year, month);
}

// A left-to-right reader over ISO text.
struct Cursor {
  std::string_view text;
  std::size_t at = 0;

  bool atEnd() const { return at == text.size(); }
  bool next(char c) const { return at < text.size() && text[at] == c; }
  bool take(char c) {
    if (!next(c)) return false;
    ++at;
    return true;
  }
  // Exactly `count` digits.
  bool digits(std::size_t count, std::int32_t& value) {
    if (text.size() - at < count) return false;
    std::int32_t v = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text[at + i];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    at += count;
    value = v;
    return true;
  }
  // One or more digits, skipped.
  bool skipDigits() {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > start;
  }
  // One or more digits after a decimal point: the digits of the fraction; none when there is no digit.
  std::optional<std::string_view> fraction() {
    const std::size_t start = at;
    if (!skipDigits()) return std::nullopt;
    return text.substr(start, at - start);
  }
  // "hh:mm", optionally ":ss" and optionally a decimal point (or comma) and the fraction of a second.
  bool clock(IsoDateTime& read, std::int32_t& hour, std::int32_t& minute, std::int32_t& second,
             std::string_view& fraction) {
    if (!digits(2, hour) || !take(':') || !digits(2, minute)) return false;
    read.hasTime = true;
    if (take(':')) {
      if (!digits(2, second)) return false;
      read.hasSeconds = true;
      if (take('.') || take(',')) {
        const std::optional<std::string_view> part = this->fraction();
        if (!part) return false;
        fraction = *part;
        read.fractionDigits = static_cast<std::int32_t>(part->size());
      }
    }
    return hour <= 23 && minute <= 59 && second <= 59;
  }
  bool date(std::int32_t& year, std::int32_t& month, std::int32_t& day) {
    return digits(4, year) && take('-') && digits(2, month) && take('-') && digits(2, day);
  }
};

struct IsoParts {
  std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::int32_t offsetMinutes = 0;
};

// "+hh", "+hhmm" or "+hh:mm" (minutes required when `needMinutes`); the sign is read here.
bool readOffset(Cursor& c, bool needMinutes, std::int32_t& hours, std::int32_t& minutes, std::int32_t& sign) {
  sign = c.take('+') ? 1 : (c.take('-') ? -1 : 0);
  if (sign == 0 || !c.digits(2, hours)) return false;
  minutes = 0;
  if (c.take(':')) return c.digits(2, minutes);
  if (c.digits(2, minutes)) return true;
  return !needMinutes;
}

}  // namespace

double toSerialDateTime(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                        std::int32_t minute, std::int32_t second) {
  const std::int64_t s = (core::daysFromCivil(year, month, day) - core::daysFromCivil(1899, 12, 31)) * kSecondsPerDay +
                         std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
  const std::int64_t d = s / kSecondsPerDay;
  const std::int64_t r = s - d * kSecondsPerDay;
  // Before 1899-12-31 the serial counts days from 1899-12-30, as from 1900-03-01 on: readers of the
  // files take a negative serial that way, and the day a serial's weekday names is that one.
  const double shift = d >= 60 ? 1.0 : s < 0 ? 1.0 : 0.0;
  return static_cast<double>(r) / 86'400.0 + static_cast<double>(d) + shift;
}

core::DateTimeParts splitSeconds(std::int64_t seconds) {
  const std::int64_t days = core::floorDiv(seconds, kSecondsPerDay);
  const std::int64_t rest = seconds - days * kSecondsPerDay;
  core::DateTimeParts parts = core::civilFromDays(days);
  parts.hour = static_cast<std::int32_t>(rest / 3600);
  parts.minute = static_cast<std::int32_t>(rest / 60 % 60);
  parts.second = static_cast<std::int32_t>(rest % 60);
  parts.weekday = 0;
  return parts;
}

double toSerialWithOffset(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                          std::int32_t minute, std::int32_t second, std::int32_t offsetMinutes) {
  const core::DateTimeParts utc =
      splitSeconds(secondsSinceEpoch(year, month, day, hour, minute, second) - std::int64_t{offsetMinutes} * 60);
  return toSerialDateTime(utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second);
}

std::optional<IsoDateTime> readIsoDateTime(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  Cursor c{text};
  IsoParts p;
  IsoDateTime read;
  std::string_view fraction;
  if (text.size() > 2 && text[2] == ':') {
    // A time of day alone: the day is serial 0, as a time typed alone is.
    if (!c.clock(read, p.hour, p.minute, p.second, fraction) || !c.atEnd()) return std::nullopt;
    read.serial = addSecondFraction((p.hour * 3600 + p.minute * 60 + p.second) / 86'400.0, fraction);
    return read;
  }
  if (!c.date(p.year, p.month, p.day) || !validDate(p.year, p.month, p.day)) return std::nullopt;
  read.hasDate = true;
  if (c.next(' ') || c.next('T') || c.next('t')) {
    ++c.at;
    if (!c.clock(read, p.hour, p.minute, p.second, fraction)) return std::nullopt;
  }
  if ((c.next('Z') || c.next('z')) && c.at + 1 == text.size()) {
    ++c.at;
  } else if (c.next('+') || c.next('-')) {
    std::int32_t hours = 0, minutes = 0, sign = 0;
    if (!readOffset(c, false, hours, minutes, sign) || hours > 23 || minutes > 59) return std::nullopt;
    p.offsetMinutes = sign * (hours * 60 + minutes);
  }
  if (!c.atEnd()) return std::nullopt;
  read.serial =
      addSecondFraction(toSerialWithOffset(p.year, p.month, p.day, p.hour, p.minute, p.second, p.offsetMinutes),
                        fraction);
  return read;
}

std::optional<double> parseIsoDateTime(std::string_view text) {
  const std::optional<IsoDateTime> read = readIsoDateTime(text);
  if (!read) return std::nullopt;
  return read->serial;
}

double addSecondFraction(double serial, std::string_view digits) {
  std::int64_t units = 0;
  std::int64_t scale = 1;
  for (std::size_t i = 0; i < digits.size() && i < 9; ++i) {
    units = units * 10 + (digits[i] - '0');
    scale *= 10;
  }
  if (units == 0 || !std::isfinite(serial)) return serial;
  // The serial of whole seconds lies far within half a second of them, so they are known exactly; the
  // sum is then one division, rounded once, as an exact reader (Python's datetime) rounds it.
  const auto seconds = static_cast<Wide>(std::llround(static_cast<long double>(serial) * kSecondsPerDay));
  return roundedQuotient(seconds * scale + units, Wide{kSecondsPerDay} * scale);
}

std::optional<DateText> parseIsoDateText(std::string_view text) {
  Cursor c{text};
  IsoParts p;
  DateText out;
  std::string_view fraction;
  if (text.size() < 10 || !c.date(p.year, p.month, p.day)) return std::nullopt;
  if (!c.atEnd()) {
    if (!c.take('T') && !c.take(' ')) return std::nullopt;
    if (!c.digits(2, p.hour) || !c.take(':') || !c.digits(2, p.minute)) return std::nullopt;
    out.hasTime = true;
    if (c.take(':')) {
      if (!c.digits(2, p.second)) return std::nullopt;
      out.hasSeconds = true;
      if (c.take('.')) {
        const std::size_t start = c.at;
        if (!c.skipDigits()) return std::nullopt;
        fraction = text.substr(start, c.at - start);
        out.fractionDigits = static_cast<std::int32_t>(fraction.size());
      }
    }
    if (!c.take('Z') && (c.next('+') || c.next('-'))) {
      std::int32_t hours = 0, minutes = 0, sign = 0;
      if (!readOffset(c, true, hours, minutes, sign)) return std::nullopt;
      p.offsetMinutes = sign * (hours * 60 + minutes);
    }
    if (!c.atEnd()) return std::nullopt;
  }
  if (!validDate(p.year, p.month, p.day) || p.year < 1900) return std::nullopt;
  if (p.hour > 24 || p.minute > 59 || p.second > 60 || p.hour * 3600 + p.minute * 60 + p.second >= 86'400) {
    return std::nullopt;
  }
  out.serial = addSecondFraction(
      toSerialWithOffset(p.year, p.month, p.day, p.hour, p.minute, p.second, p.offsetMinutes), fraction);
  return out;
}

core::DateTimeParts serialToDateTime(double serial) {
  if (!std::isfinite(serial) || std::fabs(serial) > 1e11) return core::DateTimeParts{1900, 1, 1, 0, 0, 0, 0};
  std::int64_t d = static_cast<std::int64_t>(std::floor(serial));
  std::int64_t seconds = std::llround((serial - static_cast<double>(d)) * 86'400.0);
  if (seconds >= kSecondsPerDay) {
    d += 1;
    seconds = 0;
  }
  if (d >= 61) d -= 1;
  const std::int64_t days = core::daysFromCivil(1899, 12, 31) + d;
  return splitSeconds(days * kSecondsPerDay + seconds);
}

std::optional<std::string> serialToIsoText(double serial) {
  if (!std::isfinite(serial) || serial < 1 || serial > 1e11) return std::nullopt;
  const bool withTime = serial - std::floor(serial) > 1e-9;
  return formatIsoDateTime(serialToDateTime(serial), withTime);
}

std::string formatIsoDateTime(const core::DateTimeParts& parts, bool withTime) {
  char text[96];
  if (withTime) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", parts.year, parts.month, parts.day,
                  parts.hour, parts.minute, parts.second);
  } else {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
  }
  return text;
}

}  // namespace brivane::io
